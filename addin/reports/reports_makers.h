// The makers of the report and its dialog, as the add-in library and this
// folder's tests make them.
#pragma once

#include "addin/hub/service_makers.h"

// Fills the makers of this folder's services, handlers and dialogs.
void AddReportsMakers(ServiceMakers& makers);
