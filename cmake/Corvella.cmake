# Shared build rules: warnings as errors in our code, sanitizers, and small
# helpers so that each folder's CMakeLists stays a list of its files.

set(CORVELLA_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # gcc 12 reports false overlaps inside libstdc++'s string concatenation at -O3.
  list(APPEND CORVELLA_WARNINGS -Wno-restrict)
endif()

string(TOLOWER "${CORVELLA_SANITIZE}" corvella_sanitize)
set(CORVELLA_THREAD_SANITIZER OFF)
if(corvella_sanitize STREQUAL "thread")
  set(CORVELLA_THREAD_SANITIZER ON)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(CORVELLA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CORVELLA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVELLA_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# A core library: plain C++ and the standard library only. Qt is never linked
# here, so an include of Qt in the core fails to build.
function(corvella_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CORVELLA_WARNINGS})
  find_package(Threads REQUIRED)
  target_link_libraries(${name} PUBLIC Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY CORVELLA_CORE_LIBS ${name})
endfunction()

# A Qt library of one layer or subsystem.
function(corvella_qt_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${CORVELLA_WARNINGS})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
endfunction()

# corvella_test(<name> SOURCES ... LIBS ... [QT] [THREADS])
# A GoogleTest program registered with CTest; QT tests run on the offscreen
# platform so that no display is needed, with the real command bus installed.
# THREADS marks the tests of the core's threads and the workers
# (`ctest -L threads`); every test runs under ThreadSanitizer.
function(corvella_test name)
  cmake_parse_arguments(T "QT;THREADS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${CORVELLA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test Qt6::Widgets corvella_platform_ui)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  if(CORVELLA_THREAD_SANITIZER)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TsanClone.cpp)
    target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(T_THREADS)
    set_tests_properties(${name} PROPERTIES LABELS threads)
  endif()
  # Every test program gets a home of its own, so nothing it or Qt writes
  # (settings, file-dialog state, caches) lands in the home of whoever runs it.
  set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
  # A runtime folder of its own too: local RPC endpoints live there, and two
  # test programs running at once must not answer each other's calls.
  file(MAKE_DIRECTORY ${home} ${home}/run)
  file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  # ThreadSanitizer runs a program several times slower: books_ui_test takes
  # over 260 s of its 300 there on a loaded machine.
  set(timeout 300)
  if(CORVELLA_THREAD_SANITIZER)
    set(timeout 900)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;CORVELLA_SOURCE_DIR=${PROJECT_SOURCE_DIR};HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;XDG_RUNTIME_DIR=${home}/run"
    TIMEOUT ${timeout})
endfunction()

# corvella_fuzz_target(<name> <source>): links every core library.
function(corvella_fuzz_target name source)
  add_executable(${name} ${source})
  get_property(core_libs GLOBAL PROPERTY CORVELLA_CORE_LIBS)
  target_compile_options(${name} PRIVATE ${CORVELLA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${core_libs})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
