// The makers of the explorer and item-window handlers, the toolbar
// utilities and the about box, as the add-in library and this folder's
// tests make them.
#pragma once

#include "addin/hub/service_makers.h"

// Fills the makers of this folder's services, handlers and dialogs.
void AddExplorerMakers(ServiceMakers& makers);
