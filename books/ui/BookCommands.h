#pragma once
// The command ids of the book menu and the index view's row menu.

namespace books::ui {

inline constexpr int kIdAddRecord = 32772;
inline constexpr int kIdDeleteSelected = 32774;
inline constexpr int kIdUpdateRecord = 32776;
inline constexpr int kIdFont = 32780;
inline constexpr int kIdContact = 32784;
inline constexpr int kIdVerify = 32816;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintPreview = 57609;
inline constexpr int kIdEditCopy = 57634;
inline constexpr int kIdEditCut = 57635;
inline constexpr int kIdEditPaste = 57637;

// The index view's row menu (resource 211), in menu order.
inline constexpr int kRowMenuResource = 211;
inline constexpr int kRowMenuCommands[] = {kIdUpdateRecord, kIdVerify,   kIdDeleteSelected,
                                           kIdEditCut,      kIdEditCopy, kIdContact};

// Status text the Contact command shows without a selected row; the string
// table has no text for it.
inline constexpr unsigned kNoRecordSelectedString = 51;

}  // namespace books::ui
