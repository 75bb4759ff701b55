// The window handlers as the add-in's makers make them: owned by a shared
// pointer from the start, so a handler can hand itself out (its event
// sinks, the project settings dialog's owning window).
#include <gtest/gtest.h>

#include <memory>

#include "addin/explorer/explorer_makers.h"

namespace {

TEST(ExplorerMakersTest, EveryHandlerCanHandItselfOut) {
  ServiceMakers makers;
  AddExplorerMakers(makers);
  std::shared_ptr<ExplorerWrapper> explorer = makers.explorer();
  std::shared_ptr<InspectorWrapper> inspector = makers.inspector();
  EXPECT_EQ(explorer->weak_from_this().lock(), explorer);
  EXPECT_EQ(inspector->weak_from_this().lock(), inspector);
}

}  // namespace
