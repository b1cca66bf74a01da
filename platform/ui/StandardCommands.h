#pragma once
// The command ids that the framework itself handles.

namespace platform::ui {

inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileClose = 57602;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdFileRecent1 = 57616;  // up to kIdFileRecent1 + 5
inline constexpr int kIdWindowArrange = 57649;
inline constexpr int kIdWindowCascade = 57650;
inline constexpr int kIdWindowTileHorizontal = 57651;
inline constexpr int kIdWindowTileVertical = 57652;
inline constexpr int kIdAppExit = 57665;

}  // namespace platform::ui
