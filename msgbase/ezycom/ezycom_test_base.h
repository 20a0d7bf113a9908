// Area 12 of an Ezycom message base in a fresh temporary folder, on a fixed clock, for the
// backend's tests; the bytes of its files are read and patched through the host's own functions.
#pragma once

#include <string>

#include "fidoutil/number_text.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/ezycom/ezycom_msg_base.h"
#include "msgbase/testing/backend_test_base.h"

namespace msgbase::ezycom {

using backend_test::PutU32;
using backend_test::U16At;
using backend_test::U32At;

class EzyBaseTest : public backend_test::BackendMessageTest<EzyMsgBase> {
 protected:
  void SetUp() override {
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.OpenBase(), 0);
  }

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

  // The text of message n up to its end.
  static std::string ReadAllText(EzyMsgBase& base, int32_t n) {
    base.SeekFirst(n);
    base.ReadHeader();
    return BackendMessageTest::ReadAllText(base);
  }
};

}  // namespace msgbase::ezycom
