// The makers of the work log and the data handler, as the add-in library
// and this folder's tests make them.
#pragma once

#include "addin/hub/service_makers.h"

// Fills the makers of this folder's services, handlers and dialogs.
void AddWorkLogMakers(ServiceMakers& makers);
