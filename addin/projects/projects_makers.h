// The makers of the project manager, the analyser and the two project
// dialogs, as the add-in library and this folder's tests make them.
#pragma once

#include "addin/hub/service_makers.h"

// Fills the makers of this folder's services, handlers and dialogs.
void AddProjectsMakers(ServiceMakers& makers);
