// Reading an XML document as a real parser reads it: xmllint, of libxml2, checks that it is
// well-formed and selects its elements by XPath, so that a test sees what any XML reader sees.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace x7::test {

// Empty when the document is well-formed XML, else what xmllint says is wrong.
std::string xml_problems(const std::string& document);

// For each element that `xpath` selects, in document order, the values of `attributes`,
// entities replaced; `problem` says what went wrong (xmllint's complaint, an element without
// some of them), and is empty when nothing did.
using XmlAttributes = std::map<std::string, std::string>;
struct XmlSelection {
    std::vector<XmlAttributes> elements;
    std::string problem;
};
XmlSelection xml_elements(const std::string& document, const std::string& xpath,
                          const std::vector<std::string>& attributes);

// The value of an XPath expression (`string(...)`, `count(...)`) over the document, as text.
std::string xml_value(const std::string& document, const std::string& xpath);

}  // namespace x7::test
