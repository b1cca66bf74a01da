#pragma once
// The context numbers that the windows hand to the help command. A Help
// button names its window's own topic (numbers below 0x10000); F1 in a window
// looks up 0x20000 plus the id of the window's template (for the two sheets
// that have none, the id of their caption string); a menu command's topic is
// 0x10000 plus its command id. Each number has a page in resources/help/ that
// names it in its "context" meta tag; a number without a page shows the
// contents.

namespace HelpContext {

inline constexpr int kCommandBase = 0x10000;
inline constexpr int kWindowBase = 0x20000;

inline constexpr int kContents = 0;
inline constexpr int kUsingHelp = kCommandBase + 57668;

// Books and the application.
inline constexpr int kAboutBox = kWindowBase + 100;
inline constexpr int kMainWindow = kWindowBase + 128;
inline constexpr int kBookIndex = kWindowBase + 129;

// The record window and its pages.
inline constexpr int kRecordWindow = 107;
inline constexpr int kRecordName = kWindowBase + 133;
inline constexpr int kRecordLocation = kWindowBase + 134;
inline constexpr int kRecordVoice = kWindowBase + 145;
inline constexpr int kRecordData = kWindowBase + 146;
inline constexpr int kRecordNotes = kWindowBase + 136;
inline constexpr int kRecordMiscellaneous = kWindowBase + 137;
inline constexpr int kRecordLinks = kWindowBase + 1056;
inline constexpr int kRecordNotesEditor = kWindowBase + 1038;

// The configuration window and its pages.
inline constexpr int kConfigWindow = kWindowBase + 111;
inline constexpr int kConfigSearch = kWindowBase + 138;
inline constexpr int kConfigChange = kWindowBase + 1041;
inline constexpr int kConfigFormats = kWindowBase + 139;
inline constexpr int kConfigIndex = kWindowBase + 1043;
inline constexpr int kConfigVerify = kWindowBase + 1045;

// The import/export sheet and its pages.
inline constexpr int kImportExport = kWindowBase + 16;
inline constexpr int kFileConfiguration = kWindowBase + 1058;
inline constexpr int kFileImport = kWindowBase + 286;
inline constexpr int kFileExport = kWindowBase + 1057;

// The postal dialogs.
inline constexpr int kPostalAdd = 173;
inline constexpr int kRecordVerify = 176;
inline constexpr int kPostalCity = kWindowBase + 1047;
inline constexpr int kPostalState = kWindowBase + 256;
inline constexpr int kPostalCodePicker = kWindowBase + 258;
inline constexpr int kFieldsMessage = kWindowBase + 259;

// The server document.
inline constexpr int kServerView = kWindowBase + 247;
inline constexpr int kServerUsers = 170;

// Every number above but the contents: the pages that must exist.
inline constexpr int kAll[] = {
    kUsingHelp,           kAboutBox,       kMainWindow,        kBookIndex,     kRecordWindow,
    kRecordName,          kRecordLocation, kRecordVoice,       kRecordData,    kRecordNotes,
    kRecordMiscellaneous, kRecordLinks,    kRecordNotesEditor, kConfigWindow,  kConfigSearch,
    kConfigChange,        kConfigFormats,  kConfigIndex,       kConfigVerify,  kImportExport,
    kFileConfiguration,   kFileImport,     kFileExport,        kPostalAdd,     kRecordVerify,
    kPostalCity,          kPostalState,    kPostalCodePicker,  kFieldsMessage, kServerView,
    kServerUsers,
};

}  // namespace HelpContext
