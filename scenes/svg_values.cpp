// SVG++'s value parsers, each driven through a small sink that receives its
// events. The parsers report failure through quiet_errors instead of
// throwing; the sinks keep what arrived before a failure.
#include "scenes/svg_values.h"

#include <svgpp/definitions.hpp>
#include <svgpp/factory/unitless_length.hpp>
#include <svgpp/parser/color.hpp>
#include <svgpp/parser/css_style_iterator.hpp>
#include <svgpp/parser/length.hpp>
#include <svgpp/parser/list_of_points.hpp>
#include <svgpp/parser/misc.hpp>
#include <svgpp/parser/number.hpp>
#include <svgpp/parser/paint.hpp>
#include <svgpp/parser/path_data.hpp>
#include <svgpp/parser/transform_list.hpp>


#include <cmath>

namespace {

// A pair of pointers into the caller's string, without a copy: the string must outlive the parse.
typedef boost::iterator_range<const char*> text_range;

// SVG++ lowers keywords with Boost.Spirit's standard encoding, whose
// tolower is undefined for bytes above 127 (an assertion in debug builds).
// None of these values' grammars has such bytes outside IRIs, so text with
// any is refused before it reaches a parser.
bool ascii(const std::string& text)
{
    // Plain char may be signed, so without the cast a byte such as 0xC3 could be negative and pass
    // the test.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

text_range range_of(const std::string& text)
{
    return text_range(text.data(), text.data() + text.size());
}

// Parse failures and negative values come back as false, never as throws.
struct quiet_errors
{
    // A template because SVG++ passes the sink in use as the context, and its type differs from
    // parser to parser.
    template <class Context, class Tag, class Value>
    static bool parse_failed(const Context&, Tag, const Value&)
    {
        return false;
    }
    template <class Context, class Tag>
    static bool negative_value(const Context&, Tag)
    {
        return false;
    }
};

// 96 user units per inch (SVG++'s default), em 16 and ex 8: the default
// font size, since no fonts are read.
struct length_sink
{
    svgpp::factory::length::unitless<> factory;
    double value = 0;
    // Set by parse_svg_length_list alone. The overload of set that takes a range writes through
    // it, so it must be set before a list is parsed.
    std::vector<double>* list = nullptr;

    explicit length_sink(const svg_length_frame& frame)
    {
        // Percentages are resolved against these: with a viewport 200 wide, "50%" for an x value
        // is 100.
        factory.set_viewport_size(frame.viewport_width, frame.viewport_height);
        // "2em" thus gives 32 user units, and "2ex" 16.
        factory.set_em_coefficient(16);
        factory.set_ex_coefficient(8);
    }
    template <class Tag>
    void set(Tag, double v)
    {
        value = v;
    }
    template <class Tag, class Range>
    void set(Tag, const Range& lengths)
    {
        // Appends while walking the range, so the lengths join whatever the vector already holds.
        for (typename boost::range_iterator<const Range>::type it = boost::begin(lengths);
             it != boost::end(lengths); ++it)
            list->push_back(*it);
    }
};

// How SVG++ reaches the unit conversion: it asks for the factory with the sink as context, so the
// viewport given to that sink applies to its parse alone.
struct length_policy
{
    typedef const svgpp::factory::length::unitless<> length_factory_type;
    static length_factory_type& length_factory(length_sink& sink) { return sink.factory; }
};

typedef svgpp::error_policy<quiet_errors> quiet;

// The attribute's tag is a template parameter that goes unused, so any attribute holding a plain
// number can use this sink.
struct number_sink
{
    double value = 0;
    template <class Tag>
    void set(Tag, double v)
    {
        value = v;
    }
};

struct color_sink
{
    svg_color color;
    template <class Tag>
    void set(Tag, int rgb)
    {
        color.kind = svg_color::rgb;
        // Keeps the low 24 bits, the red, green and blue bytes, so that no higher bit ends up in
        // value.
        color.value = uint32_t(rgb) & 0xFFFFFFu;
    }
};

svg_color rgb_color(int rgb)
{
    // kind is left at svg_color's default here, whereas color_sink sets it to rgb itself; a change
    // of that default would alter the colours of paints.
    svg_color c;
    c.value = uint32_t(rgb) & 0xFFFFFFu;
    return c;
}

svg_color current_color()
{
    svg_color c;
    // Only a marker: the colour it stands for is not known while parsing, so value carries no
    // meaning.
    c.kind = svg_color::current_color;
    return c;
}

// The overload SVG++ picks tells which form the paint had: a keyword, a colour, or a reference
// with or without a fallback. The longer forms call the shorter ones first and then add their
// part, so kind and reference are set in one place for local references and in one for foreign
// ones.
struct paint_sink
{
    svg_paint paint;

    template <class Tag>
    void set(Tag, svgpp::tag::value::none)
    {
        paint.kind = svg_paint::none;
    }
    template <class Tag>
    void set(Tag, svgpp::tag::value::currentColor)
    {
        paint.kind = svg_paint::solid;
        paint.color = current_color();
    }
    template <class Tag>
    void set(Tag, svgpp::tag::value::inherit)
    {
        paint.kind = svg_paint::inherit;
    }
    template <class Tag>
    void set(Tag, int rgb)
    {
        paint.kind = svg_paint::solid;
        paint.color = rgb_color(rgb);
    }
    // The ICC colour is dropped and the sRGB colour written beside it is used.
    template <class Tag, class Icc>
    void set(Tag, int rgb, const Icc&)
    {
        set(Tag(), rgb);
    }
    // Local references, "#id".
    template <class Tag, class Range>
    void set(Tag, svgpp::tag::iri_fragment, const Range& id)
    {
        paint.kind = svg_paint::url;
        // Copies the id out of the text, so the paint may outlive it: "url(#a)" gives the
        // reference "a". The fallback keeps its default unless one of the overloads below sets it.
        paint.reference.assign(boost::begin(id), boost::end(id));
    }
    template <class Tag, class Range>
    void set(Tag, svgpp::tag::iri_fragment, const Range& id, svgpp::tag::value::none)
    {
        set(Tag(), svgpp::tag::iri_fragment(), id);
        // For "url(#a) none", which asks for no paint when the reference fails. It is recorded
        // apart from kind, which stays url.
        paint.fallback = svg_paint::fallback_none;
    }
    template <class Tag, class Range>
    void set(Tag, svgpp::tag::iri_fragment, const Range& id, svgpp::tag::value::currentColor)
    {
        set(Tag(), svgpp::tag::iri_fragment(), id);
        paint.fallback = svg_paint::fallback_solid;
        paint.fallback_color = current_color();
    }
    template <class Tag, class Range>
    void set(Tag, svgpp::tag::iri_fragment, const Range& id, int rgb)
    {
        set(Tag(), svgpp::tag::iri_fragment(), id);
        // "url(#a) #ff0000" keeps the reference and stores 0xFF0000 beside it; which of the two is
        // drawn is not decided here.
        paint.fallback = svg_paint::fallback_solid;
        paint.fallback_color = rgb_color(rgb);
    }
    template <class Tag, class Range, class Icc>
    void set(Tag, svgpp::tag::iri_fragment, const Range& id, int rgb, const Icc&)
    {
        set(Tag(), svgpp::tag::iri_fragment(), id, rgb);
    }
    // References into other documents: never followed, so they lead
    // nowhere (an empty id) and the fallback, if any, is drawn.
    template <class Tag, class Range>
    void set(Tag, const Range&)
    {
        // The least specific overload with two arguments: a type that matches none of the keyword
        // or colour overloads lands here. "url(other.svg#a) #ff0000" therefore gives kind url, an
        // empty reference and a solid fallback.
        paint.kind = svg_paint::url;
        paint.reference.clear();
    }
    template <class Tag, class Range>
    void set(Tag, const Range& iri, svgpp::tag::value::none)
    {
        set(Tag(), iri);
        paint.fallback = svg_paint::fallback_none;
    }
    template <class Tag, class Range>
    void set(Tag, const Range& iri, svgpp::tag::value::currentColor)
    {
        set(Tag(), iri);
        paint.fallback = svg_paint::fallback_solid;
        paint.fallback_color = current_color();
    }
    template <class Tag, class Range>
    void set(Tag, const Range& iri, int rgb)
    {
        set(Tag(), iri);
        paint.fallback = svg_paint::fallback_solid;
        paint.fallback_color = rgb_color(rgb);
    }
    template <class Tag, class Range, class Icc>
    void set(Tag, const Range& iri, int rgb, const Icc&)
    {
        set(Tag(), iri, rgb);
    }
};

struct transform_sink
{
    agg::trans_affine matrix;
    void transform_matrix(const boost::array<double, 6>& m)
    {
        // Assigns instead of multiplying, so it counts on SVG++ handing over the whole list as one
        // combined matrix. SVG's order a b c d e f is also the order of AGG's constructor:
        // "translate(10 20)" arrives as 1 0 0 1 10 20.
        matrix = agg::trans_affine(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
};

// Absolute commands from SVG++'s path adapter into AGG's path storage.
struct path_sink
{
    // The caller's storage, which the commands are appended to as they arrive.
    agg::path_storage& path;
    // After a close the next subpath starts where the closed one did,
    // unless it moves: SVG's rule, which AGG's storage does not apply.
    bool closed = false;
    // Where the current subpath began. Only a move changes it, so in "M1 1 L2 2 Z L3 3 Z L4 4"
    // both later subpaths start at 1,1.
    double start_x = 0, start_y = 0;

    explicit path_sink(agg::path_storage& p) : path(p) {}

    // Called before each drawing command. In "M0 0 L9 0 L9 9 Z L5 5" the last line first gets a
    // move to 0,0; without it the storage would hold a line right after a close, with no start of
    // its own.
    void reopen()
    {
        if (closed) {
            path.move_to(start_x, start_y);
            closed = false;
        }
    }
    void path_move_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        path.move_to(x, y);
        start_x = x;
        start_y = y;
        // An explicit move already starts the new subpath, so reopen must not add another.
        closed = false;
    }
    void path_line_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        reopen();
        path.line_to(x, y);
    }
    void path_quadratic_bezier_to(double x1, double y1, double x, double y,
                                  svgpp::tag::coordinate::absolute)
    {
        reopen();
        // Stored as control and end points; nothing is flattened here, so whoever reads the path
        // has to turn its curves into lines.
        path.curve3(x1, y1, x, y);
    }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        reopen();
        path.curve4(x1, y1, x2, y2, x, y);
    }
    void path_elliptical_arc_to(double rx, double ry, double x_axis_rotation, bool large_arc_flag,
                                bool sweep_flag, double x, double y,
                                svgpp::tag::coordinate::absolute)
    {
        reopen();
        // AGG turns the arc into cubic curves (bezier_arc_svg); it draws a
        // line when a radius is zero. Angles in radians.
        path.arc_to(std::fabs(rx), std::fabs(ry), x_axis_rotation * (M_PI / 180.0),
                    large_arc_flag, sweep_flag, x, y);
    }
    // Leaves the move to the next drawing command, so a path that ends in a close gets no stray
    // point after it.
    void path_close_subpath()
    {
        path.close_polygon();
        closed = true;
    }
    // SVG++ calls this at the end of the data; the storage needs no finishing step.
    void path_exit() {}
};

struct points_sink
{
    std::vector<double>& out;
    template <class Range>
    void set(svgpp::tag::attribute::points, const Range& pairs)
    {
        for (typename boost::range_iterator<const Range>::type it = boost::begin(pairs);
             it != boost::end(pairs); ++it) {
            // Flattens the pairs: "1,2 3,4" adds 1, 2, 3, 4, so x values sit at even offsets if
            // out was empty.
            out.push_back(it->first);
            out.push_back(it->second);
        }
    }
};

struct view_box_sink
{
    // The caller's array, which must have room for four values. They are stored as given; a zero
    // or negative width or height is not tested here.
    double* out;
    void set(svgpp::tag::attribute::viewBox, double x, double y, double w, double h)
    {
        out[0] = x;
        out[1] = y;
        out[2] = w;
        out[3] = h;
    }
};

void set_align(svg_aspect& a, svg_aspect::align_type x, svg_aspect::align_type y)
{
    a.align_x = x;
    a.align_y = y;
}

// These overloads map SVG++'s tag types to a pair of values at compile time, so aspect_sink needs
// one template for meet and one for slice. A tag without an overload would fail to compile.
void align_of(svgpp::tag::value::xMinYMin, svg_aspect& a) { set_align(a, svg_aspect::min, svg_aspect::min); }
void align_of(svgpp::tag::value::xMidYMin, svg_aspect& a) { set_align(a, svg_aspect::mid, svg_aspect::min); }
void align_of(svgpp::tag::value::xMaxYMin, svg_aspect& a) { set_align(a, svg_aspect::max, svg_aspect::min); }
void align_of(svgpp::tag::value::xMinYMid, svg_aspect& a) { set_align(a, svg_aspect::min, svg_aspect::mid); }
void align_of(svgpp::tag::value::xMidYMid, svg_aspect& a) { set_align(a, svg_aspect::mid, svg_aspect::mid); }
void align_of(svgpp::tag::value::xMaxYMid, svg_aspect& a) { set_align(a, svg_aspect::max, svg_aspect::mid); }
void align_of(svgpp::tag::value::xMinYMax, svg_aspect& a) { set_align(a, svg_aspect::min, svg_aspect::max); }
void align_of(svgpp::tag::value::xMidYMax, svg_aspect& a) { set_align(a, svg_aspect::mid, svg_aspect::max); }
void align_of(svgpp::tag::value::xMaxYMax, svg_aspect& a) { set_align(a, svg_aspect::max, svg_aspect::max); }

struct aspect_sink
{
    svg_aspect aspect;
    // The bool tells whether "defer" was given; it is ignored in all three overloads. With none,
    // slice keeps its default, as stretching to fit leaves nothing to cut off.
    void set(svgpp::tag::attribute::preserveAspectRatio, bool, svgpp::tag::value::none)
    {
        set_align(aspect, svg_aspect::none, svg_aspect::none);
    }
    template <class Align>
    void set(svgpp::tag::attribute::preserveAspectRatio, bool, Align align, svgpp::tag::value::meet)
    {
        align_of(align, aspect);
        aspect.slice = false;
    }
    template <class Align>
    void set(svgpp::tag::attribute::preserveAspectRatio, bool, Align align, svgpp::tag::value::slice)
    {
        align_of(align, aspect);
        aspect.slice = true;
    }
};

// Keywords SVG++'s colour parser leaves to the caller.
bool keyword_color(const std::string& text, svg_color& out)
{
    // For "  inherit " first is 2 and last is 8, so the word is the 7 characters between the
    // blanks. Upper and lower case must match exactly.
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    // Text that is empty or blank has no word; leaving here keeps npos out of the substr below.
    if (first == std::string::npos)
        return false;
    const std::string word = text.substr(first, last - first + 1);
    if (word == "currentColor") {
        out = current_color();
        return true;
    }
    if (word == "inherit") {
        // Only kind changes; value keeps what the caller had in it.
        out.kind = svg_color::inherit;
        return true;
    }
    return false;
}

} // namespace

bool parse_svg_number(const std::string& text, double& out)
{
    if (!ascii(text))
        return false;
    // Parsing into a local sink means out is written on success alone, so a caller's default
    // survives a bad value.
    number_sink sink;
    if (!svgpp::value_parser<svgpp::tag::type::number, quiet>::parse(
            svgpp::tag::attribute::opacity(), sink, range_of(text), svgpp::tag::source::attribute()))
        return false;
    out = sink.value;
    return true;
}

bool parse_svg_length(const std::string& text, svg_axis axis, const svg_length_frame& frame,
                      double& out)
{
    if (!ascii(text))
        return false;
    // An axis other than x or y is parsed as the radius r. SVG measures such percentages against
    // sqrt((w * w + h * h) / 2), so in a 300 x 400 viewport, where that is about 353.6, "10%"
    // means about 35.4.
    typedef svgpp::value_parser<svgpp::tag::type::length,
                                svgpp::length_policy<length_policy>, quiet>
        parser;
    length_sink sink(frame);
    const text_range value = range_of(text);
    const svgpp::tag::source::attribute source;
    bool ok;
    // The attribute's tag tells SVG++ which side a percentage refers to.
    if (axis == svg_axis::x)
        ok = parser::parse(svgpp::tag::attribute::x(), sink, value, source);
    else if (axis == svg_axis::y)
        ok = parser::parse(svgpp::tag::attribute::y(), sink, value, source);
    else
        ok = parser::parse(svgpp::tag::attribute::r(), sink, value, source);
    if (!ok)
        return false;
    out = sink.value;
    return true;
}

bool parse_svg_length_list(const std::string& text, const svg_length_frame& frame,
                           std::vector<double>& out)
{
    if (!ascii(text))
        return false;
    length_sink sink(frame);
    // Unlike a single length, the list goes straight into out: what it held stays, and lengths
    // taken before a failure may remain although the result is false.
    sink.list = &out;
    return svgpp::value_parser<svgpp::tag::type::list_of<svgpp::tag::type::length>,
                               svgpp::length_policy<length_policy>, quiet>::
        parse(svgpp::tag::attribute::stroke_dasharray(), sink, range_of(text),
              svgpp::tag::source::attribute());
}

bool parse_svg_color(const std::string& text, svg_color& out)
{
    if (!ascii(text))
        return false;
    // Must come before the colour parser, which does not handle these two words.
    if (keyword_color(text, out))
        return true;
    color_sink sink;
    if (!svgpp::value_parser<svgpp::tag::type::color, quiet>::parse(
            svgpp::tag::attribute::color(), sink, range_of(text), svgpp::tag::source::attribute()))
        return false;
    out = sink.color;
    return true;
}

bool parse_svg_paint(const std::string& text, svg_paint& out)
{
    if (!ascii(text))
        return false;
    // No keyword step is needed as for colours: the paint grammar reports none, currentColor and
    // inherit to the sink itself.
    paint_sink sink;
    if (!svgpp::value_parser<svgpp::tag::type::paint, quiet>::parse(
            svgpp::tag::attribute::fill(), sink, range_of(text), svgpp::tag::source::attribute()))
        return false;
    out = sink.paint;
    return true;
}

bool parse_svg_transform(const std::string& text, agg::trans_affine& out)
{
    if (!ascii(text))
        return false;
    // out is replaced, not multiplied, and only when the whole list parses; joining it with a
    // parent's transform is left to the caller.
    transform_sink sink;
    if (!svgpp::value_parser<svgpp::tag::type::transform_list, quiet>::parse(
            svgpp::tag::attribute::transform(), sink, range_of(text),
            svgpp::tag::source::attribute()))
        return false;
    out = sink.matrix;
    return true;
}

bool parse_svg_path_data(const std::string& text, agg::path_storage& out)
{
    if (!ascii(text))
        return false;
    // Writes into out directly, so on false it can still hold the commands before the error. That
    // suits SVG's rule of drawing a path up to its first bad command, but a caller wanting all or
    // nothing has to clear it.
    path_sink sink(out);
    return svgpp::value_parser<svgpp::tag::type::path_data, quiet>::parse(
        svgpp::tag::attribute::d(), sink, range_of(text), svgpp::tag::source::attribute());
}

bool parse_svg_points(const std::string& text, std::vector<double>& out)
{
    if (!ascii(text))
        return false;
    // Holds a reference to out, so points are appended directly and those before a failure may
    // stay, as with path data.
    points_sink sink = {out};
    return svgpp::value_parser<svgpp::tag::attribute::points, quiet>::parse(
        svgpp::tag::attribute::points(), sink, range_of(text), svgpp::tag::source::attribute());
}

bool parse_svg_view_box(const std::string& text, double out[4])
{
    if (!ascii(text))
        return false;
    // The sink writes all four values in a single event.
    view_box_sink sink = {out};
    return svgpp::value_parser<svgpp::tag::attribute::viewBox, quiet>::parse(
        svgpp::tag::attribute::viewBox(), sink, range_of(text), svgpp::tag::source::attribute());
}

bool parse_svg_aspect(const std::string& text, svg_aspect& out)
{
    if (!ascii(text))
        return false;
    // Begins with svg_aspect's defaults, so a field the text does not settle has its default and
    // not the caller's earlier value.
    aspect_sink sink;
    if (!svgpp::value_parser<svgpp::tag::attribute::preserveAspectRatio, quiet>::parse(
            svgpp::tag::attribute::preserveAspectRatio(), sink, range_of(text),
            svgpp::tag::source::attribute()))
        return false;
    out = sink.aspect;
    return true;
}

std::vector<std::pair<std::string, std::string>> parse_svg_style(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    // Splits "fill:red;stroke:none" into (fill, red) and (stroke, none), copied so that they
    // outlive the text. The order is kept and so are repeated names, which lets a caller make the
    // last one win. The text is not tested for ASCII here, and the values are left unparsed.
    for (svgpp::css_style_iterator<const char*> it(text.data(), text.data() + text.size());
         !it.eof(); ++it)
        out.emplace_back(std::string(it->first.begin(), it->first.end()),
                         std::string(it->second.begin(), it->second.end()));
    return out;
}
