#include "platform/host/command_handlers.h"

#include <gtest/gtest.h>

#include <set>

namespace platform::host {
namespace {

// A command in the table without a handler would parse and then fail at
// run time only; a handler bound twice would shadow another.
TEST(CommandHandlersTest, EveryCommandHasExactlyOneHandler) {
  std::multiset<CommandId> bound;
  for (const auto* table : {&SessionHandlers(), &WindowHandlers(), &BarHandlers(), &DialogHandlers(),
                            &StoreHandlers(), &MailHandlers(), &RecorderHandlers(), &EnvironmentHandlers()}) {
    for (const auto& binding : *table) bound.insert(binding.id);
  }
  for (const CommandSpec& spec : Commands()) {
    SCOPED_TRACE(std::string(spec.name));
    // The interpreter runs the commands that hold another itself.
    EXPECT_EQ(bound.count(spec.id), spec.nests ? 0u : 1u);
  }
  EXPECT_EQ(Commands().size(), static_cast<size_t>(CommandId::kCount));
}

}  // namespace
}  // namespace platform::host
