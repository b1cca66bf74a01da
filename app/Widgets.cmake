# The frame's status bar and the about box. The about box
# shows the version and build of this build.
set(CORVELLA_BUILD_ID "" CACHE STRING "Build id shown in the about box (default: git commit and date)")
if(CORVELLA_BUILD_ID STREQUAL "")
  execute_process(COMMAND git rev-parse --short HEAD
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE corvella_git_commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  string(TIMESTAMP corvella_build_date "%Y-%m-%d" UTC)
  if(corvella_git_commit)
    set(corvella_special_build "${corvella_git_commit} ${corvella_build_date}")
  else()
    set(corvella_special_build "${corvella_build_date}")
  endif()
else()
  set(corvella_special_build "${CORVELLA_BUILD_ID}")
endif()

corvella_qt_library(corvella_app_widgets
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.h
  ${CMAKE_CURRENT_LIST_DIR}/BookStatusBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookStatusBar.h
)
target_link_libraries(corvella_app_widgets PUBLIC corvella_common_ui corvella_platform_ui corvella_platform)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp PROPERTIES COMPILE_DEFINITIONS
  "CORVELLA_PRODUCT_VERSION=\"${PROJECT_VERSION}\";CORVELLA_SPECIAL_BUILD=\"${corvella_special_build}\"")
qt_add_resources(corvella_app_widgets corvella_app_bitmaps
  PREFIX "/corvella/bitmaps"
  BASE ${PROJECT_SOURCE_DIR}/resources/bitmaps
  FILES ${PROJECT_SOURCE_DIR}/resources/bitmaps/Logo.png)
