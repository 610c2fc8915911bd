// Bytes of XML parsed by libxml2 into a tree, with everything that could
// reach outside the bytes turned off: no network, no external DTD or entity
// loaded, no entity substituted, libxml2's own limits on depth and entity
// amplification left on. Entity declarations other than plain internal text
// (the kind drawing programs write for namespace names) refuse the document.
#ifndef SCENES_SVG_DOCUMENT_H
#define SCENES_SVG_DOCUMENT_H

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>

struct xml_document_deleter
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
typedef std::unique_ptr<xmlDoc, xml_document_deleter> xml_document;

// Parses data; on failure returns false with a message that does not name
// the file (the caller adds it), e.g. "malformed XML at line 12: ...".
// Succeeds only when the root element is svg (in SVG's namespace or none).
bool parse_svg_xml(const char* data, size_t size, xml_document& out, std::string& error);

// SVG's namespace, or no namespace: elements of either are drawn.
bool is_svg_element(const xmlNode* node);

#endif
