/*
 * Registers factory lambdas in ServiceMakers for the explorer, the inspector, the toolbar
 * utilities and the about box. Each call of a maker returns a new instance held in a shared_ptr.
 */
#include "addin/explorer/explorer_makers.h"

#include <memory>

#include "addin/explorer/about_box_form.h"
#include "addin/explorer/tallyvane_explorer.h"
#include "addin/explorer/tallyvane_inspector.h"
#include "addin/explorer/tallyvane_toolbar_utils.h"

void AddExplorerMakers(ServiceMakers& makers) {
  makers.explorer = [] { return std::make_shared<TallyvaneExplorer>(); };
  makers.inspector = [] { return std::make_shared<TallyvaneInspector>(); };
  makers.toolbar_utils = [] { return std::make_shared<TallyvaneToolbarUtils>(); };
  makers.about_box = [] { return std::make_shared<AboutBoxForm>(); };
}
