#include "pelk/notify.h"

namespace pelk {

// Writes nothing yet: the netmail writer of the message base library replaces this definition.
void SendFileAttach(const std::string&, const std::string&, const std::string&,
                    const fido::FidoAddress&, const fido::FidoAddress&) {}

}  // namespace pelk
