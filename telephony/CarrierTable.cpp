/*
 * Holds the fixed list of long-distance carriers and looks up an access code by row. The row
 * number is what a location stores as its selected carrier, and CarrierCode turns it into the text
 * that the dialing rules add to a long-distance number.
 */
#include "telephony/CarrierTable.h"

namespace telephony {

// Rows are addressed by position, so inserting or reordering entries changes which carrier a
// stored selection means. A code does not identify a row, since " 10288", " 10511" and " 10811"
// each occur twice. A new row needs kCarrierCount raised with it.
const std::array<CarrierEntry, kCarrierCount> CarrierTable = {{
    {"", "default"},
    {" 10414", "Addtel Communications Inc."},
    {" 10288", "ADNET Tellmanagement Inc."},
    {" 10239", "Advantage Communications Group Inc."},
    {" 10444", "Allnet Communications Services"},
    {" 10370", "American Network Exchange AMNEX"},
    {" 10288", "AT&T"},
    {" 10867", "Bittel"},
    {" 10344", "Call American Business Communication Corp."},
    {" 10291", "Call Savers Inc."},
    {" 10425", "Capital Network System"},
    {" 10502", "Communication Telesystems International"},
    {" 10511", "EXECULINE"},
    {" 10700", "Extelcom Inc. d.b.a. Express Tel"},
    {" 10310", "International Telephone Corp."},
    {" 10432", "LCI International"},
    {" 10488", "LDDS Metromedia Communications"},
    {" 10222", "MCI"},
    {" 10638", "Prime Dime"},
    {" 10648", "MIDCOM"},
    {" 10810", "Logicall"},
    {" 10811", "Dime Line"},
    {" 10794", "Napa Valley Telecom Services"},
    {" 10658", "Oncor Communications Inc."},
    {" 10390", "One-2-One Communications"},
    {" 10891", "OSC"},
    {" 10880", "OPTICOM"},
    {" 10653", "Specialized Telecommunication Services Inc."},
    {" 10511", "SPECTRUM II"},
    {" 10333", "Sprint"},
    {" 10294", "TCG"},
    {" 10224", "Teleconnect Company"},
    {" 10485", "Teltrust"},
    {" 10140", "Trans National Communications"},
    {" 10578", "TTI Telecommunications Inc"},
    {" 10070", "US Long Distance Inc"},
    {" 10811", "VarTec Telecom Inc"},
    {" 10968", "CO COMM INC"},
    {" 10569", "World Call Communications"},
    {" 10555", "WILTEL Network Services Inc"},
    {" 10277", "WorldTel Services"},
}};

// Row 17 gives " 10222", while 0, -1 and 41 give an empty text, so a selection out of range adds
// nothing to the number.
std::string_view CarrierCode(int row) {
  return row > 0 && row < kCarrierCount ? CarrierTable[static_cast<std::size_t>(row)].code
                                        : std::string_view();
}

}  // namespace telephony
