#include "scenes/svg_document.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>
#include <libxml/globals.h>

#include <cstring>
#include <mutex>

namespace {

const char svg_namespace[] = "http://www.w3.org/2000/svg";

// What the entity hook found, reached through the parser's _private.
struct parse_state
{
    std::string refused;     // why the document is refused, empty when it is not
    std::string first_error; // libxml2's first error: later ones follow from it
    int first_error_line = 0;
};

void record_error(void* context, xmlErrorPtr error)
{
    xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(context);
    parse_state* state = static_cast<parse_state*>(parser->_private);
    if (state->first_error.empty() && error && error->level >= XML_ERR_ERROR && error->message) {
        state->first_error = error->message;
        state->first_error_line = error->line;
    }
}

// Lets through internal general entities of plain text only. Anything else
// (external entities, parameter entities, entities whose text holds
// references or markup, the makings of an expansion bomb) stops the parse.
void entity_declaration(void* context, const xmlChar* name, int type, const xmlChar* public_id,
                        const xmlChar* system_id, xmlChar* content)
{
    xmlParserCtxtPtr parser = static_cast<xmlParserCtxtPtr>(context);
    parse_state* state = static_cast<parse_state*>(parser->_private);
    const char* text = reinterpret_cast<const char*>(content);
    const bool plain = type == XML_INTERNAL_GENERAL_ENTITY && text != nullptr &&
                       std::strpbrk(text, "&%<") == nullptr;
    if (!plain) {
        if (state->refused.empty())
            state->refused = std::string("entity declaration '") +
                             reinterpret_cast<const char*>(name) +
                             "' refused: only plain internal text entities are accepted";
        xmlStopParser(parser);
        return;
    }
    xmlSAX2EntityDecl(context, name, type, public_id, system_id, content);
}

// Installed once for the process: libxml2 asks it for any external resource
// (DTD, entity). The parse options already keep libxml2 from asking; this
// makes sure that if it ever does, nothing is opened.
xmlParserInputPtr refuse_external(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// libxml2's errors outside a parser's own (an encoding it cannot convert,
// say) go to stderr by default; the loader reports through its messages.
void ignore_generic_error(void*, const char*, ...) {}

void initialise_libxml2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(refuse_external);
        // The first sets this thread's, the second every later thread's.
        xmlSetGenericErrorFunc(nullptr, ignore_generic_error);
        xmlThrDefSetGenericErrorFunc(nullptr, ignore_generic_error);
    });
}

std::string trimmed(const char* message)
{
    std::string s = message ? message : "unknown error";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

struct parser_deleter
{
    void operator()(xmlParserCtxt* p) const { xmlFreeParserCtxt(p); }
};

} // namespace

bool is_svg_element(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE &&
           (node->ns == nullptr ||
            std::strcmp(reinterpret_cast<const char*>(node->ns->href), svg_namespace) == 0);
}

bool parse_svg_xml(const char* data, size_t size, xml_document& out, std::string& error)
{
    initialise_libxml2();
    if (size > size_t(INT32_MAX)) {
        error = "too large for the XML parser";
        return false;
    }
    std::unique_ptr<xmlParserCtxt, parser_deleter> parser(
        xmlCreateMemoryParserCtxt(data, int(size)));
    if (!parser) {
        error = "the XML parser could not start (out of memory?)";
        return false;
    }
    parse_state state;
    parser->_private = &state;
    parser->sax->entityDecl = entity_declaration;
    parser->sax->serror = record_error; // called with the parser as its context
    // Deliberately absent: XML_PARSE_NOENT (substitute entities),
    // XML_PARSE_DTDLOAD (fetch the external subset), XML_PARSE_HUGE (lift
    // the depth and amplification limits), XML_PARSE_XINCLUDE.
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(parser.get());
    xml_document doc(parser->myDoc);
    parser->myDoc = nullptr;

    if (!state.refused.empty()) {
        error = state.refused;
        return false;
    }
    if (!parser->wellFormed || !doc) {
        const xmlError* e = xmlCtxtGetLastError(parser.get());
        if (!state.first_error.empty())
            error = "malformed XML at line " + std::to_string(state.first_error_line) + ": " +
                    trimmed(state.first_error.c_str());
        else
            error = "malformed XML at line " + std::to_string(e ? e->line : 0) + ": " +
                    trimmed(e ? e->message : nullptr);
        return false;
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) {
        error = "malformed XML: no root element";
        return false;
    }
    if (!is_svg_element(root) || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0) {
        error = std::string("not an SVG document: the root element is <") +
                reinterpret_cast<const char*>(root->name) + ">";
        return false;
    }
    out = std::move(doc);
    return true;
}
