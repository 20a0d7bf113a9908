// Area 12 of an Ezycom message base in a fresh temporary folder, on a fixed clock, for the
// backend's tests; the bytes of its files are read and patched through the host's own functions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "dos/scoped_env.h"
#include "dos/test_dir.h"
#include "fidoutil/byte_codec.h"
#include "fidoutil/number_text.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/ezycom/ezycom_msg_base.h"

namespace msgbase::ezycom {

class EzyBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.OpenBase(), 0);
  }
  void TearDown() override { base_.CloseBase(); }

 public:
  // The message directory is named in upper case; the backend's files are made in lower case.
  std::string AreaText(int area = 12) const {
    return fido::ZeroPad(area, kAreaNumberLength) + dir_.Path() + "/MSG/";
  }
  std::string Read(const std::string& name) const { return dir_.Read("MSG/" + name); }
  void Write(const std::string& name, const std::string& bytes) const {
    dir_.Write("MSG/" + name, bytes);
  }
  std::string Headers() const { return Read("area1/msgh012.bbs"); }
  std::string Texts() const { return Read("area1/msgt012.bbs"); }
  // Record n (from 1) of the header file.
  std::string Record(int n) const {
    return Headers().substr(static_cast<size_t>(n - 1) * kHeaderRecordSize, kHeaderRecordSize);
  }

  // Stores a message with the given addressee and text (written as it is); returns the result.
  static uint16_t Store(EzyMsgBase& base, const std::string& to, const std::string& text,
                        const std::string& from = "Sysop") {
    base.StartNewMessage();
    base.SetFromName(from);
    base.SetToName(to);
    base.SetSubject("Subject");
    base.SetDate("03-15-94");
    base.SetTime("09:05");
    base.WriteText(text);
    return base.WriteMessage();
  }
  uint16_t Store(const std::string& to, const std::string& text,
                 const std::string& from = "Sysop") {
    return Store(base_, to, text, from);
  }

  // The text of message n up to its end, character by character.
  static std::string ReadAllText(EzyMsgBase& base, int32_t n) {
    base.SeekFirst(n);
    base.ReadHeader();
    base.StartReadText();
    std::string text;
    for (char c = base.ReadChar(); !base.EndOfText(); c = base.ReadChar()) text += c;
    return text;
  }

  static uint32_t U32At(std::string_view bytes, size_t offset) {
    fido::ByteReader r(bytes.substr(std::min(offset, bytes.size())));
    return r.U32();
  }
  static uint16_t U16At(std::string_view bytes, size_t offset) {
    fido::ByteReader r(bytes.substr(std::min(offset, bytes.size())));
    return r.U16();
  }
  static void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    fido::ByteWriter w;
    w.U32(value);
    bytes.replace(offset, 4, w.Data());
  }

  dos::ScopedEnv clock_{"FIDO_CLOCK", "2026-03-15 09:05:08"};
  dos::TestDir dir_;
  EzyMsgBase base_;
};

}  // namespace msgbase::ezycom
