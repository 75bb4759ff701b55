#include <gtest/gtest.h>

#include "platform/win/registry_faults.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

using registry = platform::win::registry::WriteFault;

class ProjectStoreTest : public AddInEnvironment {
 protected:
  std::string Value(const std::string& name) { return RegistryDataText(hub_.utils.GetRegistryValue(name)); }
  void Store(const std::string& xml) { hub_.utils.SetRegistryValue("ProjectXML", xml); }
  // A fresh manager loading what the registry holds.
  void Load(bool new_version = false) {
    hub_.mNewVersion = new_version;
    hub_.manager.Terminate();
    hub_.manager = TallyvaneProjectManager();
    hub_.manager.Initialize(&hub_, nullptr, nullptr, &hub_.log);
    hub_.manager.InitProjects();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    hub_.manager.GetProjects(names, false, false, false);
    return names;
  }
  static std::string Element(const std::string& name, const std::string& precedence = "2") {
    return "<project><name>" + name + "</name><subjrules></subjrules><peoplerules></peoplerules>"
           "<notsubjrules></notsubjrules><precedence>" + precedence + "</precedence></project>";
  }

  FakeProjectsHub hub_;
};

TEST_F(ProjectStoreTest, NewVersionLoadsTheDefaultsInNameOrder) {
  Load(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Critical", "Other", "Personal", "Supportive", "Wish"}));
  EXPECT_EQ(Value("Project List"), "Critical|Other|Personal|Supportive|Wish");
  EXPECT_EQ(Value("ProjectXML").rfind(
                "<project><name>Critical</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules>"
            "</notsubjrules><precedence>2</precedence><bcmbillable>False</bcmbillable></project>|<project>",
                0),
            0u);
  EXPECT_FALSE(hub_.manager.GetProjectBillableRule("critical"));
}

TEST_F(ProjectStoreTest, EmptyStoreOnALaterStartStaysEmpty) {
  Load(false);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Value("ProjectXML"), "");
  EXPECT_EQ(Value("Project List"), "");
}

TEST_F(ProjectStoreTest, EveryTextSurvivesAFlushAndALoad) {
  Load();
  const std::string name = "R&D <\"Q'3\"> &amp; ünï";
  const std::string rule = "\"a|b\", x & y, <tag>, 'quoted', a line\r\nand a return\r alone";
  ASSERT_EQ(hub_.manager.UpdateorAddProject(name, rule, "no|t", "ann|bob", "1", true, false), "");
  EXPECT_EQ(Value("ProjectXML").find('|'), Value("ProjectXML").size() - 1);  // only the separator
  Load();
  EXPECT_EQ(Names(), std::vector<std::string>{name});
  EXPECT_EQ(hub_.manager.GetProjectSubRule(name), rule);
  EXPECT_EQ(hub_.manager.GetProjectNotSubRule(name), "no|t");
  EXPECT_EQ(hub_.manager.GetProjectPeopleRule(name), "ann|bob");
  EXPECT_EQ(hub_.manager.GetProjectPrecedence(name), "1");
  EXPECT_TRUE(hub_.manager.GetProjectBillableRule(name));
}

TEST_F(ProjectStoreTest, ListsAreInPrecedenceThenFoldedNameOrder) {
  Store(Element("C") + "|" + Element("b", "1") + "|" + Element("a", "5") + "|" + Element("Émile", "3") + "|" +
        Element("zed", "3") + "|");
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "C", "zed", "Émile"}));
  EXPECT_EQ(Value("Project List"), "b|a|C|zed|Émile");
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("A"), "2");
  EXPECT_NE(Value("ProjectXML").find("<name>a</name><subjrules></subjrules><peoplerules></peoplerules>"
                                     "<notsubjrules></notsubjrules><precedence>2</precedence>"),
            std::string::npos);
}

TEST_F(ProjectStoreTest, ABadPieceIsSkippedAndTheRestLoads) {
  struct Case {
    const char* what;
    std::string piece;
  } cases[] = {
      {"empty", ""},
      {"not well-formed", "<project><name>X</name>"},
      {"refused by the DOM", "<!DOCTYPE p [<!ENTITY e 'x'>]><project><name>&e;</name></project>"},
      {"other root", "<task><name>X</name></task>"},
      {"no name", "<project><subjrules>x</subjrules></project>"},
      {"reserved name", Element("No Project")},
      {"blank name", Element("  ")},
      {"name loaded already", Element("FIRST", "1")},
      {"binary", "\x01\xFF<>\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(Element("first") + "|" + c.piece + "|" + Element("Last"));  // the last without its "|"
    hub_.log.lines.clear();
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "Last"}));
    EXPECT_EQ(Value("Project List"), "first|Last");
    bool logged = false;
    for (const auto& line : hub_.log.lines) logged |= line.find("skipped piece") != std::string::npos;
    EXPECT_TRUE(logged);
  }
}

TEST_F(ProjectStoreTest, NamesThatMeanNothingSpecialLoadLikeAnyOther) {
  Store(Element("None") + "|" + Element("Unknown") + "|<project><name>Bare</name></project>|");
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bare", "None", "Unknown"}));
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Bare"), "");  // a missing element is "", never "None"
}

TEST_F(ProjectStoreTest, AnOperationThatChangesNothingWritesNothing) {
  Load(true);
  int refreshes = hub_.explorer_refreshes;
  hub_.log.lines.clear();
  hub_.manager.UpdateorAddProject("critical", "", "", "", "2", false, false);  // same fields
  hub_.manager.UpdateorAddProject("Wish", "x", "", "", "1", false, true);      // addOnly, exists
  hub_.manager.DeleteProject("Nothing");
  EXPECT_FALSE(hub_.manager.UpdateorAddProjectRule("Nothing|Else", "x", ""));
  EXPECT_EQ(hub_.explorer_refreshes, refreshes);
  for (const auto& line : hub_.log.lines) EXPECT_EQ(line.find("SetRegistryValue"), std::string::npos) << line;
  // A second start over the same values rewrites nothing either.
  hub_.log.lines.clear();
  Load(true);
  for (const auto& line : hub_.log.lines) EXPECT_EQ(line.find("SetRegistryValue"), std::string::npos) << line;
}

TEST_F(ProjectStoreTest, ARefusedWriteKeepsTheOldValuesAndTheNextChangeWritesBoth) {
  Load(true);
  platform::win::registry::SetWriteFault(registry::kBeforeRename);
  hub_.manager.UpdateorAddProject("Acme", "budget", "", "", "1", false, false);
  platform::win::registry::SetWriteFault(registry::kNone);
  EXPECT_EQ(Value("Project List"), "Critical|Other|Personal|Supportive|Wish");
  EXPECT_EQ(Names().front(), "Acme");  // the lists keep the change
  bool logged = false;
  for (const auto& line : hub_.log.lines) logged |= line.find("SetRegistryValue error") != std::string::npos;
  EXPECT_TRUE(logged);
  hub_.manager.DeleteProject("Wish");
  EXPECT_EQ(Value("Project List"), "Acme|Critical|Other|Personal|Supportive");
  EXPECT_NE(Value("ProjectXML").find("<name>Acme</name><subjrules>budget</subjrules>"), std::string::npos);
}

TEST_F(ProjectStoreTest, AFlushAskedForDuringAFlushWritesNothing) {
  Load();
  int nested = 0;
  hub_.on_refresh = [&] {
    if (nested++ == 0) hub_.manager.UpdateorAddProject("Inner", "", "", "", "2", false, false);
  };
  hub_.manager.UpdateorAddProject("Outer", "", "", "", "2", false, false);
  EXPECT_EQ(Value("Project List"), "Outer");  // the inner add is in the lists, not yet stored
  EXPECT_EQ(Names(), (std::vector<std::string>{"Inner", "Outer"}));
}

}  // namespace
