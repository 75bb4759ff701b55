// How the hub makes its neighbours: one maker per service, window handler
// and dialog. An empty maker means the service is not in this build; the
// hub then leaves its member empty and each call on it fails its step with
// "the ... is not built". The add-in library fills the makers of the
// services it was built with; tests fill them with their doubles.
#pragma once

#include <functional>
#include <memory>

#include "addin/hub/projects_service.h"
#include "addin/hub/report_service.h"
#include "addin/hub/toolbar_service.h"
#include "addin/hub/windows_service.h"
#include "addin/hub/work_log_service.h"

template <typename T>
using Maker = std::function<std::unique_ptr<T>()>;

struct ServiceMakers {
  Maker<WorkLog> work_log;
  Maker<DataHandler> data_handler;
  Maker<ProjectManager> project_manager;
  Maker<Analyser> analyser;
  Maker<ProjectSettingsDialog> project_settings_form;
  Maker<SetProjectDialog> set_project_form;
  Maker<Report> report;
  Maker<ReportDialog> report_form;
  Maker<ExplorerWrapper> explorer;
  Maker<InspectorWrapper> inspector;
  Maker<ToolbarUtils> toolbar_utils;
  Maker<AboutDialog> about_box;
};
