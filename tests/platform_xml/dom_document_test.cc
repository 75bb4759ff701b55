/*
 * Tests DOMDocument, which parses text with loadXML and reports failures through parseError's
 * code, reason and line. selectSingleNode follows a slash-separated element path and returns a
 * node that tests false on a miss. Nodes expose text(), xml() and set_text, and the document
 * writes itself back with xml(). A failed load leaves the document empty, and document type
 * declarations are refused. Paths other than plain element names are rejected as invalid calls.
 */
#include "platform/xml/dom_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/platform_office/expect_error.h"

namespace platform::xml {
namespace {

TEST(DOMDocumentTest, GoodDocumentsLoadAndSelect) {
  // The cases cover entity and character references, CDATA, kept whitespace, an empty element
  // giving "", and a prolog with CRLF and a comment. Nested text is joined, so A<b>B</b>C reads
  // ABC.
  struct Case {
    const char* text;
    const char* path;
    const char* value;  // null: the path selects nothing
  } cases[] = {
      {"<slot><StartTime>3600</StartTime><EndTime>3900</EndTime></slot>", "slot/EndTime", "3900"},
      {"<slot><Title>a &amp; b &lt;c&gt; &quot;d&apos; &#233;&#x41;</Title></slot>", "slot/Title",
       "a & b <c> \"d' \xC3\xA9" "A"},
      {"<slot><Title><![CDATA[x < y & z]]></Title></slot>", "slot/Title", "x < y & z"},
      {"<slot><Title>  spaced  </Title></slot>", "slot/Title", "  spaced  "},
      {"<slot><Title/></slot>", "slot/Title", ""},
      {"<slot><AppName>w</AppName></slot>", "slot/Title", nullptr},
      {"<?xml version=\"1.0\"?>\r\n<!-- a & b --><view><displaytimeunits>5</displaytimeunits></view>",
       "view/displaytimeunits", "5"},
      // The first match in document order, also when it sits under a later
      // sibling of the same name.
      {"<r><p><x>1</x></p><p><name>second</name></p></r>", "r/p/name", "second"},
      {"<project><name>A<b>B</b>C</name></project>", "project/name", "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    DOMDocument doc;
    // On failure, the parse reason is printed beside the assertion.
    ASSERT_TRUE(doc.loadXML(c.text)) << doc.parseError().reason;
    EXPECT_EQ(doc.parseError().errorCode, 0);
    // A miss gives an empty result, not an error.
    auto node = doc.selectSingleNode(c.path);
    if (c.value) {
      ASSERT_TRUE(node);
      EXPECT_EQ(node->text(), c.value);
    } else {
      EXPECT_FALSE(node);
    }
  }
}

TEST(DOMDocumentTest, BadDocumentsLeaveItEmptyWithAReasonAndLine) {
  struct Case {
    const char* text;
    long line;
  } cases[] = {
      {"", 1},
      {"<slot><StartTime>1</slot>", 1},
      {"<slot>\n<a>x</a>\n<b>y</a></slot>", 3},
      {"<a/><b/>", 1},
      {"text <a/>", 1},
      {"<slot><T>a & b</T></slot>", 1},
      {"<slot><T>&nbsp;</T></slot>", 1},
      {"<slot><T>&#0;</T></slot>", 1},
      {"<slot>\n<T>&#x110000;</T></slot>", 2},
      {"\x01\x02garbage", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    DOMDocument doc;
    // A good document is loaded first, so the checks below show that a failed load discards it.
    ASSERT_TRUE(doc.loadXML("<old>kept?</old>"));
    EXPECT_FALSE(doc.loadXML(c.text));
    EXPECT_NE(doc.parseError().errorCode, 0);
    EXPECT_FALSE(doc.parseError().reason.empty());
    EXPECT_EQ(doc.parseError().line, c.line);
    EXPECT_EQ(doc.xml(), "");
    EXPECT_FALSE(doc.selectSingleNode("old"));
  }
}

TEST(DOMDocumentTest, ExternalEntitiesAreNeverResolved) {
  const std::string secret_path = ::testing::TempDir() + "xml_secret.txt";
  // Gives file resolution something visible that would leak into xml().
  std::ofstream(secret_path) << "TOP-SECRET";
  const std::string documents[] = {
      "<!DOCTYPE slot [<!ENTITY xxe SYSTEM \"file://" + secret_path +
          "\">]><slot><T>&xxe;</T></slot>",
      "<!DOCTYPE slot SYSTEM \"file://" + secret_path + "\"><slot><T>x</T></slot>",
      "<!DOCTYPE slot [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><slot>&b;</slot>",
  };
  for (const auto& text : documents) {
    SCOPED_TRACE(text);
    DOMDocument doc;
    EXPECT_FALSE(doc.loadXML(text));
    // All three are refused by their document type declaration, including the entity expansion
    // that names no file.
    EXPECT_NE(doc.parseError().reason.find("document type"), std::string::npos);
    EXPECT_EQ(doc.xml().find("TOP-SECRET"), std::string::npos);
  }
  std::remove(secret_path.c_str());
}

TEST(DOMDocumentTest, LoadThenWriteKeepsAViewDefinition) {
  const std::string view =
      "<?xml version=\"1.0\"?>\n<view type=\"calendar\">\n\t<viewname>Tallyvane Calendar</viewname>"
      "\n\t<displaytimeunits>5</displaytimeunits>\n\t<filter>\"x\" &lt; 3 &amp;&amp; y</filter>\n"
      "\t<!-- note --><empty/>\n</view>";
  DOMDocument doc;
  ASSERT_TRUE(doc.loadXML(view));
  // Reading back reproduces the source exactly: prolog, tabs, comment, escaped &lt; and &amp;, and
  // <empty/>.
  EXPECT_EQ(doc.xml(), view);
  // Takes raw text; the reload shows that & and < are escaped on writing.
  doc.selectSingleNode("view/displaytimeunits")->set_text("6 & <more>");
  DOMDocument again;
  ASSERT_TRUE(again.loadXML(doc.xml()));
  EXPECT_EQ(again.selectSingleNode("view/displaytimeunits")->text(), "6 & <more>");
  EXPECT_EQ(again.selectSingleNode("view/viewname")->text(), "Tallyvane Calendar");
}

TEST(DOMDocumentTest, ANodeOutlivesAReloadOfItsDocument) {
  DOMDocument doc;
  ASSERT_TRUE(doc.loadXML("<slot><T>first</T></slot>"));
  auto node = doc.selectSingleNode("slot/T");
  ASSERT_TRUE(doc.loadXML("<slot><T>second</T></slot>"));
  // The node keeps what it selected, unchanged by the reload.
  EXPECT_EQ(node->text(), "first");
  EXPECT_EQ(node->xml(), "<T>first</T>");
}

TEST(DOMDocumentTest, OnlyPlainElementPathsAreSupported) {
  DOMDocument doc;
  ASSERT_TRUE(doc.loadXML("<a><b>x</b></a>"));
  for (const char* path : {"", "/a", "a//b", "a/@id", "a/b[1]", "//b", "a/*", "a/b/"}) {
    SCOPED_TRACE(path);
    // Each of these path forms is reported by ErrorNumberOf as kErrInvalidCall.
    EXPECT_EQ(office::ErrorNumberOf([&] { doc.selectSingleNode(path); }), office::kErrInvalidCall);
  }
  // Only a selected node takes text; the document itself refuses set_text in the same way.
  EXPECT_EQ(office::ErrorNumberOf([&] { doc.set_text("x"); }), office::kErrInvalidCall);
}

}  // namespace
}  // namespace platform::xml
