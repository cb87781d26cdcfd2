// A shell link for tests: records what the page sends and delivers the
// messages a test plays the shell's part with.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/shell_link.h"
#include "host/shell_receivers.h"

namespace quillby {

struct LinkMessage {
  std::string type;
  std::string body;

  friend bool operator==(const LinkMessage&, const LinkMessage&) = default;
};

class RecordingShellLink final : public ShellLink {
 public:
  Result<void, LinkProblem> send(std::string_view type, std::string_view body) override {
    if (!connected) return Failure{LinkProblem::noShell};
    m_sent.push_back({std::string(type), std::string(body)});
    return {};
  }

  Subscription receive(std::string type, Receiver receiver) override {
    return m_receivers.add(std::move(type), std::move(receiver));
  }

  // Plays a message from the shell; false when no receiver took it.
  bool deliver(const std::string& type, std::string_view body = "{}") { return m_receivers.deliver(type, body); }

  const std::vector<LinkMessage>& sent() const { return m_sent; }
  std::vector<LinkMessage> sentOfType(std::string_view type) const {
    std::vector<LinkMessage> out;
    for (const auto& m : m_sent) {
      if (m.type == type) out.push_back(m);
    }
    return out;
  }

  // False plays a page with no shell around it: every send fails.
  bool connected = true;

 private:
  std::vector<LinkMessage> m_sent;
  ShellReceivers m_receivers;
};

}  // namespace quillby
