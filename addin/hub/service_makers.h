// How the hub makes its neighbours: one maker per service, window handler
// and dialog. An empty maker means the service is not in this build; the
// hub then leaves its member empty and each call on it fails its step with
// "the ... is not built". The add-in library fills the makers of the
// services it was built with, each service folder through its own maker
// function, which the folder's tests use too; tests of the hub fill them
// with their doubles.
//
// Every maker makes a shared object: a window handler hands itself out by
// weak_from_this (a dialog's owner, its event sinks), which only an object
// that a shared pointer owns from its making can do.
#pragma once

#include <functional>
#include <memory>

#include "addin/hub/projects_service.h"
#include "addin/hub/report_service.h"
#include "addin/hub/toolbar_service.h"
#include "addin/hub/windows_service.h"
#include "addin/hub/work_log_service.h"

template <typename T>
using Maker = std::function<std::shared_ptr<T>()>;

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
