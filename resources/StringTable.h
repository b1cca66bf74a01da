#pragma once
// The string table: the program's texts by number. Settings keys, the
// settings section, status-bar texts and many messages are addressed by id.
// Texts are Windows-1252 bytes.

#include <string_view>

namespace StringId {
// Settings section and keys.
inline constexpr unsigned kSettingsSection = 104;  // "Corvella"
inline constexpr unsigned kTagRecordView = 12;
inline constexpr unsigned kSoundsFolder = 19;
inline constexpr unsigned kCommandsFolder = 20;
inline constexpr unsigned kLastExternalConfigurationFile = 24;
inline constexpr unsigned kLastExternalFileImported = 29;
inline constexpr unsigned kLastExternalFileExported = 30;
inline constexpr unsigned kLastMailFile = 31;
inline constexpr unsigned kLastMailSubject = 32;
inline constexpr unsigned kDataDirectory = 33;
inline constexpr unsigned kLastFaxFile = 34;
inline constexpr unsigned kLastFaxSubject = 35;
inline constexpr unsigned kLastSearch = 36;
inline constexpr unsigned kBitmapFolder = 39;
inline constexpr unsigned kLastReport = 40;
inline constexpr unsigned kFrom = 75;
inline constexpr unsigned kLastWindowPosition = 77;
inline constexpr unsigned kServer = 105;
inline constexpr unsigned kCheckPostalFields = 106;
inline constexpr unsigned kLocationFile = 1103;
// The mail port's own keys.
inline constexpr unsigned kSendmailProgram = 1120;
inline constexpr unsigned kMailFromAddress = 1121;
inline constexpr unsigned kFaxCommand = 1122;
// Keys of the label-printing font (read only; nothing writes them).
inline constexpr unsigned kLabelFontFace = 301;
inline constexpr unsigned kLabelFontHeight = 302;
inline constexpr unsigned kLabelFontWeight = 303;
inline constexpr unsigned kLabelFontPitchAndFamily = 304;
// The TCP port that a server named on the network import page listens on,
// and that the server view listens on.
inline constexpr unsigned kServerPort = 305;
// The address the server view listens on (empty or absent: every
// interface).
inline constexpr unsigned kServerListenAddress = 306;

// Messages, status texts, captions and other texts.
inline constexpr unsigned kPartialAddresses = 1;
inline constexpr unsigned kUnknownAddresses = 2;
inline constexpr unsigned kRowsPrintedTip = 11;
inline constexpr unsigned kErrorCreatingPrinterDriver = 13;
inline constexpr unsigned kScheduledEvents = 14;
inline constexpr unsigned kFileNotFound = 15;
inline constexpr unsigned kImportExport = 16;
inline constexpr unsigned kCallAnswered = 25;
inline constexpr unsigned kCallError = 26;
inline constexpr unsigned kCallMessage = 27;
inline constexpr unsigned kErrorAllocatingHandleIndex = 28;
inline constexpr unsigned kReportFileFormat = 44;
inline constexpr unsigned kFileExistsOverwrite = 45;
inline constexpr unsigned kRecordsIndexed = 47;
inline constexpr unsigned kRecordsCopied = 50;
inline constexpr unsigned kErrorPastingRecord = 54;
inline constexpr unsigned kPastingInProgress = 55;
inline constexpr unsigned kRecordsPasted = 56;
inline constexpr unsigned kFaxCallsSection = 61;
inline constexpr unsigned kToneDialCommand = 64;
inline constexpr unsigned kMailCallsSection = 65;
inline constexpr unsigned kPulseDialCommand = 69;
inline constexpr unsigned kPhoneCallsSection = 70;
inline constexpr unsigned kUnplacedFieldsTip = 80;
inline constexpr unsigned kReportListTip = 81;
inline constexpr unsigned kPreviousRecordTip = 82;
inline constexpr unsigned kNextRecordTip = 83;
inline constexpr unsigned kExitPreviewTip = 84;
inline constexpr unsigned kOpenReportTip = 85;
inline constexpr unsigned kSaveReportTip = 86;
inline constexpr unsigned kPrintReportTip = 87;
inline constexpr unsigned kOptionsTip = 88;
inline constexpr unsigned kCallFax = 90;
inline constexpr unsigned kAllocationError = 97;
inline constexpr unsigned kSchedule = 103;
inline constexpr unsigned kRecordWindowTitle = 110;
inline constexpr unsigned kConfigWindowTitle = 111;
inline constexpr unsigned kNoFieldsSelected = 112;
inline constexpr unsigned kCallingCardNumber = 116;
inline constexpr unsigned kBookMagicQ72 = 118;
inline constexpr unsigned kPrintJobTitle = 119;
inline constexpr unsigned kBookMagicQ73 = 120;
inline constexpr unsigned kPhoneBookDocument = 129;
inline constexpr unsigned kScheduleDocument = 148;
inline constexpr unsigned kPhoneDocument = 226;  // registered by no template
inline constexpr unsigned kOleLinksDocument = 229;
inline constexpr unsigned kServerDocument = 247;
inline constexpr unsigned kCallerIdTimeFormat = 280;
inline constexpr unsigned kFirstWeekday = 1080;  // 1080-1086: "Sunday" to "Saturday"
inline constexpr unsigned kFirstMonth = 1087;    // 1087-1098: month name + days, "January31"
inline constexpr unsigned kRecordsNotChanged = 2001;
// The status texts of a mail or fax send.
inline constexpr unsigned kMessagesLeftToSend = 1123;
inline constexpr unsigned kMessagesDelivered = 1124;
inline constexpr unsigned kSendingStops = 1125;
inline constexpr unsigned kApplicationTitle = 57344;
}  // namespace StringId

// The text of a string id; "" for an id without text.
std::string_view StringText(unsigned id);
