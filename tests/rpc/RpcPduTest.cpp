// The PDUs and NDR against bytes written out by hand from the protocol's
// layouts, and the decoders against PDUs whose counts do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/NdrReader.h"
#include "platform/services/NdrWriter.h"
#include "platform/services/RpcPdu.h"

namespace {

using namespace platform::rpc;
using Bytes = std::vector<std::uint8_t>;

// Checks the encoders against fixed byte strings and sends several of those strings back through
// the decoders, so a mistake made alike in both directions still shows. Hex turns spaced hex text
// into bytes, and the two wire constants are the 20-byte syntaxes that bind and bind ack carry.
// Refusals mostly come from encoding a good PDU and changing it in one place. Long stubs pass
// through EncodeRequest, DecodeRequestFragment and FragmentJoiner in turn; NdrWriter and NdrReader
// are paired the same way.
Bytes Hex(const std::string& text) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

const SyntaxId kInterface{*Uuid::Parse("5dfdc3ef-ddf5-4cdf-be5f-4d77e3c214a5"), 1, 0};
// The interface's syntax as it goes on the wire: the UUID's first three
// groups little-endian, then version 1.0.
const std::string kInterfaceWire = "efc3fd5d f5dd df4c be5f 4d77e3c214a5 0100 0000";
const std::string kNdrWire = "045d888a eb1c c911 9fe8 08002b104860 02000000";

TEST(RpcPduTest, BindIsWrittenAsTheProtocolLaysItOut) {
  BindPdu bind;
  bind.callId = 1;
  bind.contexts.push_back({0, kInterface, {NdrSyntax()}});
  // The length 0x48 adds up as 16 bytes of header, 8 of sizes and group, 4 of context count, 4 of
  // context id and transfer count, and two syntaxes of 20 bytes.
  const Bytes expected =
      Hex("05 00 0b 03 10000000 4800 0000 01000000"  // header: bind, first+last, 72 bytes
          "d016 d016 00000000"                       // fragment sizes 5840, no group
          "01 00 0000"                               // one context
          "0000 01 00" +
          kInterfaceWire + kNdrWire);
  EXPECT_EQ(EncodeBind(bind), expected);
  const auto back = DecodeBind(expected);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->contexts.size(), 1u);
  EXPECT_EQ(back->contexts[0].abstractSyntax, kInterface);
  EXPECT_EQ(back->contexts[0].transferSyntaxes.at(0), NdrSyntax());
}

TEST(RpcPduTest, BindAckNakRequestResponseAndFaultBytes) {
  BindAckPdu ack;
  ack.callId = 1;
  ack.associationGroup = 0x12345;
  ack.secondaryAddress = "135";
  ack.results.push_back({ContextResult::Acceptance, 0, NdrSyntax()});
  // The length is 0x3c: the address length and "135" with its zero end at offset 30, so two bytes
  // of padding bring the result count to 32; a result of 4 bytes and one syntax end at 60.
  const Bytes ackBytes =
      Hex("05 00 0c 03 10000000 3c00 0000 01000000"
          "d016 d016 45230100"
          "0400 31333500 0000"  // secondary address "135" with its zero, padded to 4
          "01 00 0000"
          "0000 0000" +
          kNdrWire);
  EXPECT_EQ(EncodeBindAck(ack), ackBytes);
  const auto ackBack = DecodeBindAck(ackBytes);
  ASSERT_TRUE(ackBack);
  EXPECT_EQ(ackBack->secondaryAddress, "135");
  EXPECT_EQ(ackBack->results.at(0).transferSyntax, NdrSyntax());

  EXPECT_EQ(EncodeBindNak({7, kRejectProtocolVersion}),
            Hex("05 00 0d 03 10000000 1800 0000 07000000 0400 01 05 00 000000"));

  CallFragment request;
  request.callId = 2;
  request.allocHint = 4;
  request.opnum = 6;
  request.stub = {1, 2, 3, 4};
  EXPECT_EQ(EncodeRequestFragment(request),
            Hex("05 00 00 03 10000000 1c00 0000 02000000 04000000 0000 0600 01020304"));
  // A response has the same shape, but the two bytes that hold the opnum in a request are a cancel
  // count and a reserved byte, both zero here.
  CallFragment response = request;
  response.opnum = 0;
  EXPECT_EQ(EncodeResponseFragment(response),
            Hex("05 00 02 03 10000000 1c00 0000 02000000 04000000 0000 00 00 01020304"));

  // Flags 0x23 are first and last plus 0x20. The status stands low byte first, so 0x1C010002 is
  // written 02 00 01 1c, and four zero bytes fill the PDU to 32.
  const Bytes fault =
      Hex("05 00 03 23 10000000 2000 0000 09000000 00000000 0000 00 00"
          "0200011c 00000000");
  EXPECT_EQ(EncodeFault({9, 0, 0x1C010002}), fault);
  EXPECT_EQ(DecodeFault(fault)->status, 0x1C010002u);
}

TEST(RpcPduTest, DecodersRefuseWhatDoesNotFit) {
  BindPdu bind;
  bind.callId = 1;
  bind.contexts.push_back({0, kInterface, {NdrSyntax()}});
  // The first test decodes this same bind, so a refusal below comes from the one change made to
  // the copy.
  const Bytes good = EncodeBind(bind);
  struct Case {
    const char* what;
    Bytes pdu;
  };
  std::vector<Case> cases;
  Bytes b = good;
  b[24] = 2;  // two contexts, one present
  cases.push_back({"context count", b});
  b = good;
  b[30] = 9;  // nine transfer syntaxes, one present
  cases.push_back({"transfer count", b});
  b = good;
  b.pop_back();  // shorter than its fragment length
  cases.push_back({"length", b});
  b = good;
  b[4] = 0x00;  // big-endian integers
  cases.push_back({"data representation", b});
  b = good;
  b[0] = 4;
  cases.push_back({"version", b});
  b = good;
  b[10] = 8;  // authentication trailer
  cases.push_back({"authentication", b});
  for (const Case& c : cases) EXPECT_FALSE(DecodeBind(c.pdu)) << c.what;

  BindAckPdu ack;
  ack.callId = 1;
  ack.results.push_back({});
  Bytes a = EncodeBindAck(ack);
  a[24] = 0xff;  // address length past the end
  EXPECT_FALSE(DecodeBindAck(a));
  a = EncodeBindAck(ack);
  // With no address set, its length and padding take up bytes 24 to 27 and the result count
  // follows at 28, not at 32 as with "135".
  a[28] = 5;  // five results, one present
  EXPECT_FALSE(DecodeBindAck(a));
  EXPECT_FALSE(DecodeFault(Hex("05 00 03 03 10000000 1800 0000 09000000 00000000 00000000")));
  EXPECT_FALSE(ParseHeader(Hex("05 00 00 03 10000000 0f00 0000 01000000")));  // length < 16
}

TEST(RpcPduTest, LongStubsTravelInFlaggedFragmentsAndJoinBack) {
  // A request fragment has 24 bytes before its stub, so 4280 leaves 4256, a multiple of 8. Three
  // full fragments take 12768 of the 16572 bytes and the fourth the other 3804.
  Bytes stub(16384 + 188);
  // The pattern repeats after 256 bytes, and the fragments start at different points of it, so
  // pieces joined in the wrong order do not compare equal.
  for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<std::uint8_t>(i * 7);
  const auto fragments = EncodeRequest(5, 0, 6, stub, 4280);
  ASSERT_EQ(fragments.size(), 4u);
  FragmentJoiner joiner(65536);
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    const auto header = ParseHeader(fragments[i]);
    ASSERT_TRUE(header);
    EXPECT_LE(header->fragmentLength, 4280);
    EXPECT_EQ((header->flags & kFirstFragment) != 0, i == 0);
    EXPECT_EQ((header->flags & kLastFragment) != 0, i + 1 == fragments.size());
    auto f = DecodeRequestFragment(fragments[i]);
    ASSERT_TRUE(f);
    if (i + 1 < fragments.size()) {
      // NDR aligns values to at most 8 bytes, so a cut at a multiple of 8 keeps the alignment of
      // what follows. The last piece may have any length.
      EXPECT_EQ(f->stub.size() % 8, 0u);
    }
    EXPECT_EQ(joiner.Add(std::move(*f)), i + 1 == fragments.size() ? FragmentJoiner::Step::Complete
                                                                   : FragmentJoiner::Step::More);
  }
  EXPECT_EQ(joiner.Call().stub, stub);
  EXPECT_EQ(joiner.Call().opnum, 6);

  // A middle fragment without a first, another call's fragment, and a stub
  // beyond the limit are refused.
  FragmentJoiner fresh(65536);
  EXPECT_EQ(fresh.Add(*DecodeRequestFragment(fragments[1])), FragmentJoiner::Step::Error);
  FragmentJoiner mixed(65536);
  ASSERT_EQ(mixed.Add(*DecodeRequestFragment(fragments[0])), FragmentJoiner::Step::More);
  auto other = *DecodeRequestFragment(fragments[1]);
  other.callId = 6;
  EXPECT_EQ(mixed.Add(std::move(other)), FragmentJoiner::Step::Error);
  FragmentJoiner small(1000);
  EXPECT_EQ(small.Add(*DecodeRequestFragment(fragments[0])), FragmentJoiner::Step::Error);
}

TEST(NdrTest, ValuesAreAlignedAndStringsCountTheirZero) {
  NdrWriter out;
  out.Int32(-2);
  out.ConformantString("Ann");
  out.Int32(7);  // aligned after the 4 characters of "Ann\0"
  out.ConformantString("PC1x");
  out.Int32(1);  // three bytes of padding after "PC1x\0"
  // A string is its maximum count, offset, actual count and characters. The integer after "Ann"
  // lands at offset 20 without padding; "PC1x" with its zero ends at 41, so the next integer goes
  // to 44.
  EXPECT_EQ(out.Bytes(), Hex("feffffff 04000000 00000000 04000000 416e6e00 07000000"
                             "05000000 00000000 05000000 50433178 00 000000 01000000"));

  NdrReader in(out.Bytes());
  EXPECT_EQ(in.Int32(), -2);
  EXPECT_EQ(in.ConformantString(256), "Ann");
  EXPECT_EQ(in.Int32(), 7);
  EXPECT_EQ(in.ConformantString(256), "PC1x");
  EXPECT_EQ(in.Int32(), 1);
  EXPECT_TRUE(in.Finished());
}

TEST(NdrTest, ReaderRefusesStringsAndValuesThatDoNotFit) {
  // Counts include the zero, so four is right for "Ann", and an actual count of 0 has no place for
  // it. The ffffffff counts exceed the caller's limit of 256 as well as the bytes left.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"actual past the end", "05000000 00000000 05000000 416e6e00"},
      {"offset", "04000000 01000000 04000000 416e6e00"},
      {"actual not maximum", "08000000 00000000 04000000 416e6e00"},
      {"no terminator", "04000000 00000000 04000000 416e6e6e"},
      {"zero inside", "04000000 00000000 04000000 41006e00"},
      {"empty", "00000000 00000000 00000000"},
      {"over the limit", "ffffffff 00000000 ffffffff"},
      {"cut header", "04000000 0000"},
  };
  for (const auto& c : cases) {
    const Bytes bytes = Hex(c.bytes);
    NdrReader in(bytes);
    EXPECT_FALSE(in.ConformantString(256)) << c.what;
    EXPECT_FALSE(in.Ok()) << c.what;
    // After a failure a later read gives 0 rather than bytes from the middle of the string.
    EXPECT_EQ(in.Int32(), 0) << c.what;
  }
  const Bytes three = Hex("010203");
  NdrReader shortInt(three);
  shortInt.Int32();
  EXPECT_FALSE(shortInt.Ok());
  std::uint8_t block[8];
  NdrReader shortBlock(three);
  EXPECT_FALSE(shortBlock.Block(block, sizeof block));
}

}  // namespace
