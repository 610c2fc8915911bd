// Text made safe inside HTML and SVG markup, as element content or a quoted
// attribute value.
#ifndef APP_REPORT_HTML_ESCAPE_H
#define APP_REPORT_HTML_ESCAPE_H

#include <string>

inline std::string html_escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

#endif
