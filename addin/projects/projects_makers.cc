/*
 * Registers one maker per service; each lambda builds a new shared instance on every call, so the
 * manager, the analyser and each dialog are new objects each time they are made.
 */
#include "addin/projects/projects_makers.h"

#include <memory>

#include "addin/projects/project_settings_form.h"
#include "addin/projects/set_project_form.h"
#include "addin/projects/tallyvane_analyser.h"
#include "addin/projects/tallyvane_project_manager.h"

void AddProjectsMakers(ServiceMakers& makers) {
  makers.project_manager = [] { return std::make_shared<TallyvaneProjectManager>(); };
  makers.analyser = [] { return std::make_shared<TallyvaneAnalyser>(); };
  makers.project_settings_form = [] { return std::make_shared<ProjectSettingsForm>(); };
  makers.set_project_form = [] { return std::make_shared<SetProjectForm>(); };
}
