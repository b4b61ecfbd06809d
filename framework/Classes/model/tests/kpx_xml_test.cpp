/*
 * Exercises the XML element tree together with the generator that writes it and the parser that
 * reads it. Trees are built by hand or parsed from text, and the generated bytes are compared
 * literally, so a change in escaping or layout shows at once. Broken input is covered too: the
 * parser returns what it read before the error, or null when there was no element. The file tests
 * work in the temporary directory, and one of them injects a write fault that must be cleared
 * again.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "framework/Classes/model/kpx_xml_document_generator.h"
#include "framework/Classes/model/kpx_xml_document_parser.h"
#include "framework/Classes/model/kpx_xml_element.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_operations.h"
#include "platform/foundation/paths.h"

namespace {

// Every generated document starts with this, including the line break; nothing follows the root
// element.
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string generate(const KPXXMLElement& root) {
    ns::Data data;
    KPXXMLDocumentGenerator::generateOutput(data, root);
    return std::string(data.begin(), data.end());
}

// Empty text is written just like no text. The last case passes a length of 5 so that the zero
// byte becomes part of the string, and the output ends before it, giving ab.
TEST(KPXXMLGenerator, WritesTheEmptyFormAndTheTextForm) {
    struct Case {
        KPXXMLElementPtr element;
        std::string expected;
    };
    const Case cases[] = {
        {KPXXMLElement::xmlElementWithName("a"), "<a/>"},
        {KPXXMLElement::xmlElementWithNameContents("a", ""), "<a/>"},
        {KPXXMLElement::xmlElementWithNameContents("a", "0"), "<a>0</a>"},
        {KPXXMLElement::xmlElementWithNameIntContents("n", -42), "<n>-42</n>"},
        {KPXXMLElement::xmlElementWithNameContents("a", std::string("ab\0cd", 5)), "<a>ab</a>"},
    };
    for (const auto& c : cases) EXPECT_EQ(generate(*c.element), kDeclaration + c.expected);
}

// Text and children are not mixed on output: once an element has a child, its own text is left
// out. The packageVersion attribute shows that a prefixed name is written unchanged.
TEST(KPXXMLGenerator, WritesOnlyTheChildrenOfAnElementWithBoth) {
    auto root = KPXXMLElement::xmlElementWithNameContents("page", "ignored");
    root->addAttribute("dorvo:packageVersion", std::string("1"));
    root->addChild(KPXXMLElement::xmlElementWithNameIntContents("activeLayer", 2));
    root->addChild(KPXXMLElement::xmlElementWithName("empty"));
    EXPECT_EQ(generate(*root),
              kDeclaration + "<page dorvo:packageVersion=\"1\"><activeLayer>2</activeLayer><empty/></page>");
}

// A parser turns a raw line break or tab in an attribute into a space, and a raw carriage return
// before a newline in text is dropped. Both are therefore written as character references, while a
// newline in text can stay as it is. The second half parses the output to show that nothing was
// lost.
TEST(KPXXMLGenerator, EscapesMarkupSoThatTheTextReadsBack) {
    auto root = KPXXMLElement::xmlElementWithName("r");
    root->addAttribute("v", std::string("a<b & \"c\"\n\td"));
    root->addChild(KPXXMLElement::xmlElementWithNameContents("t", "x < y && z > w\r\n"));
    const std::string text = generate(*root);
    EXPECT_EQ(text, kDeclaration +
                        "<r v=\"a&lt;b &amp; &quot;c&quot;&#10;&#9;d\"><t>x &lt; y &amp;&amp; z &gt; w&#13;\n</t></r>");

    auto parsed = KPXXMLDocumentParser::parseInput(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->attributeValue("v"), "a<b & \"c\"\n\td");
    ASSERT_EQ(parsed->elements().size(), 1u);
    EXPECT_EQ(parsed->elements()[0]->contents(), "x < y && z > w\r\n");
}

TEST(KPXXMLGenerator, WritesAFileAndReportsAFailedWrite) {
    const std::string path = ns::paths::temporaryDirectory() + "/page.xml";
    auto root = KPXXMLElement::xmlElementWithNameContents("a", "1");
    EXPECT_EQ(KPXXMLDocumentGenerator::generateOutputToFile(path, *root), nullptr);
    auto bytes = ns::readFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kDeclaration + "<a>1</a>");

    // The parent folder is missing, so the write fails and the error is returned to the caller.
    auto error = KPXXMLDocumentGenerator::generateOutputToFile(ns::paths::temporaryDirectory() + "/no/such/x.xml", *root);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), ns::NSCocoaErrorDomain);
    EXPECT_EQ(error->code(), 4);

    // A full disk: the old document stays whole, and the error says the disk is full.
    ns::FileFaults::set(ns::FileFault::failing(1, ENOSPC, true).of(ns::fileops::Op::Write));
    auto full = KPXXMLDocumentGenerator::generateOutputToFile(
        path, *KPXXMLElement::xmlElementWithNameContents("b", std::string(200000, 'x')));
    // Cleared before the assertions, since a failing ASSERT leaves the test and the fault would
    // otherwise hit later writes.
    ns::FileFaults::clear();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->code(), 640);
    // The file still holds the document from the first write, so the failed one did not touch it.
    bytes = ns::readFile(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kDeclaration + "<a>1</a>");
}

// The text before and after B is joined: a newline and a space, then a newline. The 1 belongs to B
// alone and is not part of its parent's contents.
TEST(KPXXMLParser, KeepsTheWhiteSpaceBetweenChildrenInTheContents) {
    auto root = KPXXMLDocumentParser::parseInput(std::string("<A>\n <B>1</B>\n</A>"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "A");
    EXPECT_EQ(root->contents(), "\n \n");
    EXPECT_EQ(root->trimmedContents(), "");
    ASSERT_EQ(root->elements().size(), 1u);
    EXPECT_EQ(root->elements()[0]->name(), "B");
    EXPECT_EQ(root->elements()[0]->contents(), "1");
}

// The prefix stays part of the name although the document declares no namespace for it. The text
// joins a named and a numeric reference, where 65 is the letter A. A missing attribute gives
// nullopt, which differs from an empty value.
TEST(KPXXMLParser, ReadsAttributesTextAndPrefixedNames) {
    auto root = KPXXMLDocumentParser::parseInput(
        std::string("<?xml version=\"1.0\"?><dorvo:c a=\"1\" dorvo:packageVersion=\"2\">t&amp;&#65;</dorvo:c>"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "dorvo:c");
    EXPECT_EQ(root->attributeValue("a"), "1");
    EXPECT_EQ(root->attributeValue("dorvo:packageVersion"), "2");
    EXPECT_EQ(root->attributeValue("b"), std::nullopt);
    EXPECT_EQ(root->contents(), "t&A");
}

// The parsed root does hold white space as its contents, but the generator skips the text of an
// element that has children.
TEST(KPXXMLParser, AParsedTreeIsWrittenBackWithoutWhiteSpace) {
    auto root = KPXXMLDocumentParser::parseInput(std::string("<root>\n  <child/>\n</root>\n"));
    ASSERT_TRUE(root);
    EXPECT_EQ(generate(*root), kDeclaration + "<root><child/></root>");
}

TEST(KPXXMLParser, ACutDocumentGivesTheTreeReadSoFar) {
    auto root = KPXXMLDocumentParser::parseInput(std::string("<a><b>1</b><c>2</c><d>3"));
    ASSERT_TRUE(root);
    // Only the two closed children are certain, so the test leaves open whether the unfinished d
    // is in the tree.
    ASSERT_GE(root->elements().size(), 2u);
    EXPECT_EQ(root->elements()[0]->contents(), "1");
    EXPECT_EQ(root->elements()[1]->contents(), "2");

    // The bare ampersand is an error. The b before it is kept, and the d after it is not read.
    auto broken = KPXXMLDocumentParser::parseInput(std::string("<a><b>1</b><c>x & y</c><d/></a>"));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->elements()[0]->contents(), "1");
    EXPECT_EQ(broken->elementWithName("d"), nullptr);
}

TEST(KPXXMLParser, ManyEntityReferencesParseWhole) {
    // Text arrives in one piece per reference; every piece must be appended, not the whole text copied.
    std::string document = "<page><palette>";
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        // Even steps add a reference for the less-than sign and odd ones an ampersand, so each
        // step adds exactly one expected character.
        document += (i % 2 ? "&amp;" : "&#x3C;");
        expected += (i % 2 ? "&" : "<");
    }
    document += "</palette><tail a=\"1\"/></page>";
    KPXXMLElementPtr root = KPXXMLDocumentParser::parseInput(std::string_view(document));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->elements().size(), 2u);
    EXPECT_EQ(root->elements()[0]->contents(), expected);
    // The element after the long text shows that parsing went on to the end.
    EXPECT_EQ(root->elements()[1]->attributeValue("a"), "1");
}

// Null covers empty input, text without markup, a prolog without a root element and a file that
// does not exist.
TEST(KPXXMLParser, NothingOrNoElementGivesNull) {
    EXPECT_EQ(KPXXMLDocumentParser::parseInput(std::string("")), nullptr);
    EXPECT_EQ(KPXXMLDocumentParser::parseInput(std::string("not xml")), nullptr);
    EXPECT_EQ(KPXXMLDocumentParser::parseInput(std::string("<?xml version=\"1.0\"?><!-- c -->")), nullptr);
    EXPECT_EQ(KPXXMLDocumentParser::parseFileAtPath(ns::paths::temporaryDirectory() + "/missing.xml"), nullptr);
}

// The CDATA text is dropped, not merged into the contents, and the plain text on both sides is
// joined to xy. The child b after them is still read.
TEST(KPXXMLParser, CDataCommentsAndInstructionsLeaveNoTrace) {
    auto root = KPXXMLDocumentParser::parseInput(
        std::string("<a>x<![CDATA[<hidden>]]><!-- note --><?pi data?>y<b/></a>"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->contents(), "xy");
    ASSERT_EQ(root->elements().size(), 1u);
}

// The document declares one entity with inline text and one that points to a file that really
// exists, so an expansion of either would leave a recognisable word in the tree.
TEST(KPXXMLParser, ExpandsNoDeclaredEntityAndLoadsNothing) {
    const std::string path = ns::paths::temporaryDirectory() + "/secret.txt";
    ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data{'S', 'E', 'C', 'R', 'E', 'T'}));
    const std::string document = "<?xml version=\"1.0\"?>\n"
                                 "<!DOCTYPE a [<!ENTITY big \"BIGBIGBIG\"><!ENTITY ext SYSTEM \"file://" + path + "\">]>\n"
                                 "<a><b>1</b><c>&big;&ext;</c></a>";
    auto root = KPXXMLDocumentParser::parseInput(document);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->elements()[0]->contents(), "1");
    // Looks through whatever children there are, so the check holds whether or not c made it into
    // the tree.
    for (const auto& child : root->elements()) {
        EXPECT_EQ(child->contents().find("BIG"), std::string::npos);
        EXPECT_EQ(child->contents().find("SECRET"), std::string::npos);
    }
}

TEST(KPXXMLParser, ReadsAFile) {
    const std::string path = ns::paths::temporaryDirectory() + "/in.xml";
    ASSERT_TRUE(ns::writeFileAtomically(path, ns::Data{'<', 'a', '>', '7', '<', '/', 'a', '>'}));
    auto root = KPXXMLDocumentParser::parseFileAtPath(path);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->intContents(), 7);
}

// Leading white space and one sign are accepted, and reading stops at the first character that is
// not a digit, so -17abc gives -17. A space after the sign leaves no number and gives 0. Values
// beyond 32 bits are clamped to the nearest limit. The lowest one is written as a subtraction
// because 2147483648 does not fit an int.
TEST(KPXXMLElement, IntContents) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {" 42", 42}, {"letters", 0}, {"", 0}, {"-17abc", -17}, {"+5", 5}, {"\n\t 8 ", 8},
        {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"- 3", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(KPXXMLElement("n", text).intContents(), expected) << text;
    }
}

// Two children share the name x and the earlier one is returned as the same object, not a copy.
// The z sits one level deeper, inside y, and is not found from the root.
TEST(KPXXMLElement, FindsTheFirstDirectChildOnly) {
    auto root = KPXXMLElement::xmlElementWithName("r");
    auto first = KPXXMLElement::xmlElementWithNameContents("x", "1");
    auto inner = KPXXMLElement::xmlElementWithName("y");
    inner->addChild(KPXXMLElement::xmlElementWithName("z"));
    root->addChild(first);
    root->addChild(KPXXMLElement::xmlElementWithNameContents("x", "2"));
    root->addChild(inner);
    EXPECT_EQ(root->elementWithName("x"), first);
    EXPECT_EQ(root->elementWithName("z"), nullptr);
}

TEST(KPXXMLElement, AttributesAreReplacedAndRemoved) {
    KPXXMLElement element("e");
    element.addAttribute("k", std::string("1"));
    element.addAttribute("k", std::string("2"));
    EXPECT_EQ(element.attributeValue("k"), "2");
    // Passing nullopt removes the attribute instead of storing an empty value.
    element.addAttribute("k", std::nullopt);
    EXPECT_EQ(element.attributeValue("k"), std::nullopt);
}

// The point must not be a separator, or a number such as 1.5 would be split in two. U+2028 is the
// Unicode line separator.
TEST(KPXXMLParser, TheNumberListSeparators) {
    auto set = KPXXMLDocumentParser::whitespaceNewlineAndCommaCharacterSet();
    EXPECT_TRUE(set(U','));
    EXPECT_TRUE(set(U' '));
    EXPECT_TRUE(set(U'\n'));
    EXPECT_TRUE(set(U'\u2028'));
    EXPECT_FALSE(set(U'.'));
    EXPECT_FALSE(set(U'0'));
}

}  // namespace
