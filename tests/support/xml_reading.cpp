/*
 * Hands a document to a new xmllint process for each query and turns its output and exit status
 * into text, attribute maps or a problem message. Selecting elements asks for their attributes
 * alone, in one XPath union, and rebuilds the elements from the flat list of lines that comes
 * back.
 */
#include "tests/support/xml_reading.hpp"

#include <unistd.h>

#include "tests/support/child_process.hpp"

namespace x7::test {

namespace {

#ifdef X7_XMLLINT
const char* const xmllint = X7_XMLLINT;
#else
const char* const xmllint = "/usr/bin/xmllint";
#endif

// Goes once from left to right and does not read a replaced character again, so "&amp;lt;" gives
// "&lt;" and not "<". Other references, such as "&#10;", stay as they are.
std::string unescaped(std::string_view text) {
    static const std::pair<std::string_view, char> entities[] = {
        {"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : entities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

}  // namespace

std::string xml_problems(const std::string& document) {
    if (::access(xmllint, X_OK) != 0) {
        return std::string("no xmllint at ") + xmllint + ": install Debian's libxml2-utils";
    }
    const PipedRun run = run_piped({xmllint, "--noout", "--nonet", "-"}, document);
    // Both conditions are needed: a complaint on the error output counts as a problem even with
    // status 0.
    if (run.ending.exit_code == 0 && run.err.empty()) return "";
    return run.err.empty() ? "xmllint ended with status " + std::to_string(run.ending.exit_code)
                           : run.err;
}

std::string xml_value(const std::string& document, const std::string& xpath) {
    std::string value = run_piped({xmllint, "--nonet", "--xpath", xpath, "-"}, document).out;
    if (value.ends_with('\n')) value.pop_back();  // xmllint's own line end
    return value;
}

XmlSelection xml_elements(const std::string& document, const std::string& xpath,
                          const std::vector<std::string>& attributes) {
    std::string select;
    for (const std::string& name : attributes) {
        if (!select.empty()) select += " | ";
        // For "//rect" with x and y this builds "//rect/@x | //rect/@y". The suffix binds to the
        // last path only, so `xpath` must not be a union itself.
        select += xpath + "/@" + name;
    }
    XmlSelection selection;
    if (::access(xmllint, X_OK) != 0) {
        selection.problem = std::string("no xmllint at ") + xmllint + ": install libxml2-utils";
        return selection;
    }
    const PipedRun run = run_piped({xmllint, "--nonet", "--xpath", select, "-"}, document);
    std::vector<XmlAttributes>& elements = selection.elements;
    // xmllint says when nothing matched; that is no problem here.
    if (run.ending.exit_code != 0 && run.err.find("XPath set is empty") == std::string::npos) {
        selection.problem = "xmllint: " + run.err;
        return selection;
    }
    // One attribute a line, ` name="value"`, in document order: an element's attributes come
    // together, so a name seen again starts the next element.
    XmlAttributes element;
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        const std::string line = run.out.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find("=\"");
        // The test for an empty line comes first because line[0] and back() need a character.
        if (line.empty() || line[0] != ' ' || equals == std::string::npos || line.back() != '"') {
            selection.problem = "xmllint wrote " + line;
            return selection;
        }
        const std::string name = line.substr(1, equals - 1);
        // With x="1", y="2", x="3" the third line finds x already held, so {x: 1, y: 2} is stored
        // and a new element begins.
        if (element.count(name)) {
            elements.push_back(element);
            element.clear();
        }
        // In ` x="12"` the size is 7 and `equals` is 2, so the value starts at 4 and is 7 - 2 - 3
        // = 2 characters long.
        element[name] = unescaped(line.substr(equals + 2, line.size() - equals - 3));
    }
    // No repeated name follows the last element, so it is stored here.
    if (!element.empty()) elements.push_back(element);
    for (const XmlAttributes& e : elements) {
        // The map holds one value a name, so the names in `attributes` must differ for the sizes
        // to agree. The elements stay in the selection beside the message.
        if (e.size() != attributes.size()) {
            selection.problem = "an element of " + xpath + " lacks some of the attributes";
        }
    }
    return selection;
}

}  // namespace x7::test
