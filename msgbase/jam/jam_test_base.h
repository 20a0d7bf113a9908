// A JAM base in a fresh temporary folder, on a fixed clock, for the backend's tests.
#pragma once

#include <string>
#include <vector>

#include "msgbase/jam/jam_msg_base.h"
#include "msgbase/testing/backend_test_base.h"

namespace msgbase::jam {

using backend_test::U32At;

class JamBaseTest : public backend_test::BackendTest<JamMsgBase> {
 protected:
  void SetUp() override {
    base_.SetAreaPath(AreaText());
    ASSERT_EQ(base_.CreateBase(200, 10), 0);
    ASSERT_EQ(base_.OpenBase(), 0);
  }

 public:
  // The area text names the base in upper case; its files are made in lower case.
  std::string AreaText() const { return dir_ / "MAIL/BASE"; }
  std::string Read(const std::string& extension) const {
    return dir_.Read("MAIL/base" + extension);
  }
  void Write(const std::string& extension, const std::string& bytes) const {
    dir_.Write("MAIL/base" + extension, bytes);
  }

  // Stores a message with the given names and text (written as it is), dated by the clock;
  // returns the result.
  uint16_t Store(JamMsgBase& base, const std::string& from, const std::string& to,
                 const std::string& text, const std::string& subject = "Subject") {
    base.StartNewMessage();
    base.SetFromName(from);
    base.SetToName(to);
    base.SetSubject(subject);
    base.WriteText(text);
    return base.WriteMessage();
  }
  uint16_t Store(const std::string& from, const std::string& to, const std::string& text) {
    return Store(base_, from, to, text);
  }

  // The whole text delivered for the current message, prelude included.
  static std::string ReadAllText(JamMsgBase& base) {
    base.StartReadText();
    std::string text;
    while (!base.EndOfText()) text += base.ReadChar();
    return text;
  }

  // The senders of the messages a walk from the first to the last visits.
  static std::vector<std::string> Senders(JamMsgBase& base) {
    std::vector<std::string> senders;
    for (base.SeekFirst(1); base.SeekFound(); base.SeekNext()) {
      base.ReadHeader();
      senders.push_back(base.GetFromName());
    }
    return senders;
  }
};

}  // namespace msgbase::jam
