/*
 * Turns a parsed SVG tree into flat coloured shapes appended to a scene. The walker indexes every
 * id first, then descends from the root: each drawn element copies its parent's style, applies its
 * own properties, chains its transform onto the parent's matrix and hands both down. A shape
 * element becomes a path and then at most two scene shapes, fill before stroke. Input that cannot
 * be honoured is counted and skipped or approximated, while passing a limit throws refusal, which
 * ends the walk with an error. The limits are totals for the whole walk, with elements reached
 * through use counted each time.
 */
#include "scenes/svg_walker.h"

#include "scenes/scene_outline.h"
#include "scenes/svg_document.h"
#include "scenes/svg_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace {

const char xlink_namespace[] = "http://www.w3.org/1999/xlink";

// Thrown inside the walk when the drawing is refused; caught at its top.
struct refusal : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Inherited properties, as a child starts from its parent's.
struct style_state
{
    // May hold currentColor unresolved. rgb_of looks it up only when a shape is drawn, so `fill`
    // and `color` can come in either order on an element, and a child that changes `color` also
    // changes a currentColor fill it inherited.
    svg_paint fill;
    svg_paint stroke;
    double fill_opacity = 1;
    double stroke_opacity = 1;
    // Scales the alpha of each shape separately; the group is not composited as a whole, so
    // overlapping shapes in a translucent group show through one another. A shape at 0.5 inside a
    // group at 0.5 ends with 0.25.
    double group_opacity = 1; // the product of `opacity` over the element and its ancestors
    fill_rule rule = rule_non_zero;
    uint32_t color = 0; // `color`, 0xRRGGBB
    stroke_style pen;
    bool visible = true;
    // For children this is the size of the view box in its own units, not the viewport's outer
    // size: walk_root and walk_viewport store box[2] and box[3] here before they descend.
    svg_length_frame frame; // the nearest viewport, for percentages

    style_state()
    {
        // svg_paint starts as none, which suits stroke but not fill. The colour's default value of
        // 0 supplies the black.
        fill.kind = svg_paint::solid; // black
    }
};

// Properties that apply to one element and are not inherited.
struct element_props
{
    double opacity = 1;
    bool display_none = false;
    // Only record that the effect was asked for: walk adds them to the counts and draws the
    // element without it.
    bool clip_path = false, mask = false, filter = false, marker = false;
    svg_color stop_color;
    double stop_opacity = 1;
};

// Owns a string that libxml2 allocated and frees it on scope exit. Copying is deleted because two
// owners would free it twice. The pointer may be null, so callers test it before reading.
struct xml_text
{
    xmlChar* text;
    explicit xml_text(xmlChar* t) : text(t) {}
    ~xml_text() { xmlFree(text); }
    xml_text(const xml_text&) = delete;
    xml_text& operator=(const xml_text&) = delete;
};

// False means the attribute is absent, and out is then left alone; an attribute that is present
// but empty gives true and an empty string. Attributes in a namespace are not matched.
bool attribute(const xmlNode* node, const char* name, std::string& out)
{
    xml_text value(xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name)));
    if (!value.text)
        return false;
    out = reinterpret_cast<const char*>(value.text);
    return true;
}

// xlink:href, or SVG 2's plain href.
bool href(const xmlNode* node, std::string& out)
{
    // The namespaced form is looked up first, so it wins when an element carries both.
    xml_text value(xmlGetNsProp(node, reinterpret_cast<const xmlChar*>("href"),
                                reinterpret_cast<const xmlChar*>(xlink_namespace)));
    if (value.text) {
        out = reinterpret_cast<const char*>(value.text);
        return true;
    }
    return attribute(node, "href", out);
}

// Compares the local name alone, with case. The namespace has to be checked separately, as the
// loops over children do with is_svg_element.
bool named(const xmlNode* node, const char* name)
{
    return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

double clamp01(double v)
{
    // A NaN fails both comparisons and comes back unchanged, so callers must test for it
    // themselves.
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Elements that are never drawn where they stand: definitions, metadata,
// and what only a reference draws.
bool is_definition(const xmlNode* n)
{
    // walk skips these without counting them. They still take effect through references: walk_use
    // passes a symbol straight to walk_viewport, and resolve_paint looks up gradients and patterns
    // by id.
    static const char* const names[] = {
        "defs", "symbol", "linearGradient", "radialGradient", "pattern", "clipPath", "mask",
        "filter", "marker", "title", "desc", "metadata", "script", "font", "font-face",
        "glyph", "missing-glyph", "cursor", "view", "color-profile", "altGlyphDef", "hkern",
        "vkern", "stop"};
    for (const char* name : names)
        if (named(n, name))
            return true;
    return false;
}

bool is_text(const xmlNode* n)
{
    return named(n, "text") || named(n, "tspan") || named(n, "textPath") || named(n, "tref") ||
           named(n, "altGlyph") || named(n, "flowRoot");
}

// Maps viewBox (x, y, w, h) into a width x height viewport at its origin as
// preserveAspectRatio says.
agg::trans_affine fit_view_box(const double box[4], const svg_aspect& aspect, double width,
                               double height)
{
    // The box's width and height must be positive, since both divide here. For a 100 x 50 box in a
    // 200 x 200 viewport sx is 2 and sy is 4; meet takes 2 for both axes and slice takes 4.
    double sx = width / box[2], sy = height / box[3];
    if (aspect.align_x != svg_aspect::none) {
        const double s = aspect.slice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
    }
    // room is what the scaled box leaves over on one axis: zero or more for meet, zero or less for
    // slice. In the 100 x 50 example meet leaves 200 - 50 * 2 = 100 vertically, so mid shifts by
    // 50 and max by 100.
    auto place = [](svg_aspect::align_type a, double room) {
        return a == svg_aspect::mid ? room / 2 : (a == svg_aspect::max ? room : 0.0);
    };
    // With AGG, m *= b applies b after m, so a point is first moved relative to the box's corner,
    // then scaled, then aligned. The alignment is therefore in viewport units.
    agg::trans_affine m = agg::trans_affine_translation(-box[0], -box[1]);
    m *= agg::trans_affine_scaling(sx, sy);
    m *= agg::trans_affine_translation(place(aspect.align_x, width - box[2] * sx),
                                       place(aspect.align_y, height - box[3] * sy));
    return m;
}

// Serves a single walk of one document: ids_ is filled on construction, and elements_ and the
// counts only grow. It keeps bare node pointers and a reference to the scene, so both the document
// and the scene must outlive it. The document must have a root element, which index_ids
// dereferences.
class walker
{
public:
    walker(const xmlDoc* doc, scene& out) : out_(out) { index_ids(xmlDocGetRootElement(doc)); }

    void walk_root(const xmlNode* root, int width, int height);

private:
    scene& out_;
    scene_counts& counts() { return out_.counts; }
    std::unordered_map<std::string, const xmlNode*> ids_;
    // walk_use refuses a target found in here, which is what stops reference cycles. Every push is
    // popped when its subtree is done; a refusal skips the pops, and the walker is then discarded.
    std::vector<const xmlNode*> active_; // elements being walked, outermost first
    int64_t elements_ = 0;

    void index_ids(const xmlNode* root);
    void apply_property(const std::string& name, const std::string& value, style_state& st,
                        element_props& props);
    void apply_properties(const xmlNode* n, style_state& st, element_props& props);
    void walk(const xmlNode* n, const style_state& parent, const agg::trans_affine& parent_ctm,
              int depth);
    void walk_children(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                       int depth);
    void walk_viewport(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                       int depth, const xmlNode* use);
    void walk_use(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm, int depth);
    bool length(const xmlNode* n, const char* name, svg_axis axis, const style_state& st,
                double& out);
    bool build_geometry(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                        agg::path_storage& path);
    void draw_shape(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm);
    bool resolve_paint(const svg_paint& paint, const style_state& st, double opacity,
                       argb_color& out);
    bool gradient_color(const xmlNode* gradient, const style_state& st, uint32_t& rgb,
                        double& alpha);
    uint32_t pattern_color(const xmlNode* pattern, const style_state& st);
    uint32_t rgb_of(const svg_color& c, const style_state& st) const
    {
        // Both currentColor and inherit end up as the `color` in st.
        return c.kind == svg_color::rgb ? c.value : st.color;
    }
    void push_shape(scene_shape& shape);
};

void walker::index_ids(const xmlNode* root)
{
    // Iterative: XML may nest as deep as libxml2 allows. The first element
    // with an id wins, as browsers do.
    std::vector<const xmlNode*> stack;
    stack.push_back(root);
    while (!stack.empty()) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        std::string id;
        if (attribute(n, "id", id))
            ids_.emplace(id, n);
        // Pushing the children last to first makes them pop in document order. As emplace leaves
        // an existing key alone, that order is what lets the first element with an id win.
        for (const xmlNode* c = n->last; c; c = c->prev)
            if (c->type == XML_ELEMENT_NODE)
                stack.push_back(c);
    }
}

// Folds one declaration into st when the property is inherited, or into props when it concerns
// this element alone. A value that does not parse is counted and leaves the earlier one standing.
// The word inherit changes nothing, because st began as a copy of the parent's style. Unknown
// names fall through uncounted.
void walker::apply_property(const std::string& name, const std::string& raw, style_state& st,
                            element_props& props)
{
    const std::string value = trim(raw);
    bool ok = true;
    double number = 0;
    auto keyword = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (value == w)
                return true;
        return false;
    };
    if (name == "fill" || name == "stroke") {
        // Parsed into a local, because the parser may leave its output half written on failure and
        // the inherited paint must survive that.
        svg_paint p;
        ok = parse_svg_paint(value, p);
        if (ok && p.kind != svg_paint::inherit)
            (name == "fill" ? st.fill : st.stroke) = p;
    } else if (name == "fill-opacity" || name == "stroke-opacity" || name == "opacity" ||
               name == "stop-opacity") {
        if (value == "inherit")
            return;
        // The finite test has to come before clamping, since clamp01 would turn an infinity into
        // an ordinary 1. A finite value out of range is not an error: 1.5 simply becomes 1.
        ok = parse_svg_number(value, number) && std::isfinite(number);
        if (ok) {
            number = clamp01(number);
            if (name == "fill-opacity")
                st.fill_opacity = number;
            else if (name == "stroke-opacity")
                st.stroke_opacity = number;
            else if (name == "opacity")
                props.opacity = number;
            else
                props.stop_opacity = number;
        }
    } else if (name == "fill-rule") {
        ok = keyword({"nonzero", "evenodd", "inherit"});
        if (value == "nonzero")
            st.rule = rule_non_zero;
        else if (value == "evenodd")
            st.rule = rule_even_odd;
    } else if (name == "color" || name == "stop-color") {
        // A stop keeps currentColor as a kind for gradient_color to resolve. For `color` itself,
        // currentColor and inherit both mean the parent's value, which st already holds.
        svg_color c;
        ok = parse_svg_color(value, c);
        if (ok && name == "stop-color")
            props.stop_color = c;
        else if (ok && c.kind == svg_color::rgb)
            st.color = c.value;
    } else if (name == "stroke-width") {
        if (value == "inherit")
            return;
        // A percentage is resolved here against this element's viewport, so children inherit the
        // resulting length and not the percentage. The comparison also rejects NaN. Zero is valid
        // and makes draw_shape leave out the stroke.
        ok = parse_svg_length(value, svg_axis::other, st.frame, number) && number >= 0;
        if (ok)
            st.pen.width = number;
    } else if (name == "stroke-linejoin") {
        ok = keyword({"miter", "round", "bevel", "inherit"});
        if (value == "miter")
            st.pen.join = agg::miter_join;
        else if (value == "round")
            st.pen.join = agg::round_join;
        else if (value == "bevel")
            st.pen.join = agg::bevel_join;
    } else if (name == "stroke-linecap") {
        ok = keyword({"butt", "round", "square", "inherit"});
        if (value == "butt")
            st.pen.cap = agg::butt_cap;
        else if (value == "round")
            st.pen.cap = agg::round_cap;
        else if (value == "square")
            st.pen.cap = agg::square_cap;
    } else if (name == "stroke-miterlimit") {
        if (value == "inherit")
            return;
        ok = parse_svg_number(value, number) && number >= 1 && std::isfinite(number);
        if (ok)
            st.pen.miter_limit = number;
    } else if (name == "stroke-dasharray") {
        if (value == "inherit")
            return;
        // Handled before the list parser because it is a keyword and not a length; it must also
        // clear dashes inherited from the parent.
        if (value == "none") {
            st.pen.dashes.clear();
            return;
        }
        std::vector<double> dashes;
        ok = parse_svg_length_list(value, st.frame, dashes);
        if (ok)
            st.pen.dashes = dashes;
    } else if (name == "stroke-dashoffset") {
        if (value == "inherit")
            return;
        ok = parse_svg_length(value, svg_axis::other, st.frame, number);
        if (ok)
            st.pen.dash_offset = number;
    } else if (name == "visibility") {
        // Visibility is only inherited, so a visible child inside a hidden group is still drawn,
        // whereas display none cuts off the whole subtree. collapse is treated as hidden.
        ok = keyword({"visible", "hidden", "collapse", "inherit"});
        if (ok && value != "inherit")
            st.visible = value == "visible";
    } else if (name == "display") {
        // Assigned and not accumulated, so a later `display` in the style attribute can bring the
        // element back.
        props.display_none = value == "none";
    } else if (name == "clip-path") {
        props.clip_path = value != "none";
    } else if (name == "mask") {
        props.mask = value != "none";
    } else if (name == "filter") {
        props.filter = value != "none";
    } else if (name == "marker" || name == "marker-start" || name == "marker-mid" ||
               name == "marker-end") {
        // Accumulated, because four property names share the flag and a none for one of them must
        // not erase another.
        props.marker = props.marker || value != "none";
    }
    if (!ok)
        ++counts().invalid_value;
}

void walker::apply_properties(const xmlNode* n, style_state& st, element_props& props)
{
    // Presentation attributes first; the style attribute overrides them.
    std::string style;
    // Attributes arrive in document order, so style is held back until the loop ends; applied in
    // place, it would lose to any presentation attribute written after it.
    bool has_style = false;
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (a->ns != nullptr)
            continue;
        const char* name = reinterpret_cast<const char*>(a->name);
        xml_text value(xmlNodeListGetString(n->doc, a->children, 1));
        const std::string text = value.text ? reinterpret_cast<const char*>(value.text) : "";
        if (std::strcmp(name, "style") == 0) {
            style = text;
            has_style = true;
        } else {
            // Geometry attributes such as x or d pass through here too, and match no property
            // name.
            apply_property(name, text, st, props);
        }
    }
    if (has_style)
        for (const auto& declaration : parse_svg_style(style))
            apply_property(declaration.first, declaration.second, st, props);
}

// Reads an attribute as a length in user units, with percentages taken from st.frame. It returns
// false both for a missing attribute and for a malformed one, but counts only the latter, since
// leaving an attribute out is legal and means its default.
bool walker::length(const xmlNode* n, const char* name, svg_axis axis, const style_state& st,
                    double& out)
{
    std::string text;
    if (!attribute(n, name, text))
        return false;
    if (parse_svg_length(text, axis, st.frame, out))
        return true;
    ++counts().invalid_value;
    return false;
}

void walker::walk_root(const xmlNode* root, int width, int height)
{
    style_state st;
    // Without a view box the root's width and height (when given in
    // absolute units) are the drawing's extent, fitted like one.
    st.frame.viewport_width = width;
    // Set to the output size for now, so that a root width of 100% means the full output width. It
    // is replaced by the view box's size once that is known.
    st.frame.viewport_height = height;
    double box[4] = {0, 0, double(width), double(height)};
    std::string text;
    double w = 0, h = 0;
    if (length(root, "width", svg_axis::x, st, w) && w > 0 && std::isfinite(w))
        box[2] = w;
    if (length(root, "height", svg_axis::y, st, h) && h > 0 && std::isfinite(h))
        box[3] = h;
    if (attribute(root, "viewBox", text)) {
        double vb[4];
        if (parse_svg_view_box(text, vb)) {
            // Written as a negation so that a NaN is refused as well; fit_view_box divides by both
            // values.
            if (!(vb[2] > 0 && vb[3] > 0))
                return; // SVG draws nothing for an empty view box
            // The view box replaces whatever width and height put in box; those matter only
            // without one.
            std::copy(vb, vb + 4, box);
        } else {
            ++counts().invalid_value;
        }
    }
    for (double v : box)
        if (!std::isfinite(v))
            return;
    svg_aspect aspect;
    if (attribute(root, "preserveAspectRatio", text) && !parse_svg_aspect(text, aspect))
        ++counts().invalid_value;
    st.frame.viewport_width = box[2];
    st.frame.viewport_height = box[3];
    // A root of 200 x 100 without a view box, drawn at 400 x 400 with the default alignment, gets
    // the scale min(2, 4) = 2 and a vertical shift of (400 - 100 * 2) / 2 = 100.
    const agg::trans_affine ctm = fit_view_box(box, aspect, width, height);

    element_props props;
    // Comes after the frame is final, because percentages in properties such as stroke-width are
    // resolved on the spot.
    apply_properties(root, st, props);
    if (props.display_none)
        return;
    st.group_opacity *= props.opacity;
    // The root does not pass through walk, so it is registered here; a use that points back at the
    // root is then refused.
    active_.push_back(root);
    walk_children(root, st, ctm, 1);
    active_.pop_back();
}

void walker::walk_children(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                           int depth)
{
    for (const xmlNode* c = n->children; c; c = c->next)
        if (is_svg_element(c))
            walk(c, st, ctm, depth + 1);
}

// Handles one element, reached either as a child or as the target of a use. The limits are tested
// before anything else, so skipped elements count towards them too. Later early returns come
// before the push onto active_, which keeps its pushes and pops paired.
void walker::walk(const xmlNode* n, const style_state& parent, const agg::trans_affine& parent_ctm,
                  int depth)
{
    // Counts visits and not nodes, because the file's size does not bound the work: ten levels of
    // groups that each use the next one twice visit the last 2^10 = 1024 times.
    if (++elements_ > scene_max_elements)
        throw refusal("more than " + std::to_string(scene_max_elements) +
                      " elements once use references are expanded");
    if (depth > scene_max_depth)
        throw refusal("elements nested deeper than " + std::to_string(scene_max_depth) +
                      " (use references counted)");
    if (is_definition(n))
        return;
    if (is_text(n)) {
        ++counts().text;
        return;
    }
    if (named(n, "image")) {
        ++counts().image;
        return;
    }
    const bool group = named(n, "g") || named(n, "a") || named(n, "switch");
    const bool shape = named(n, "path") || named(n, "rect") || named(n, "circle") ||
                       named(n, "ellipse") || named(n, "line") || named(n, "polyline") ||
                       named(n, "polygon");
    const bool viewport = named(n, "svg");
    const bool use = named(n, "use");
    if (!group && !shape && !viewport && !use) {
        ++counts().unsupported; // style sheets, animations, foreignObject, unknown names
        return;
    }

    style_state st = parent;
    element_props props;
    apply_properties(n, st, props);
    if (props.display_none)
        return;
    st.group_opacity *= props.opacity;
    // The flags add as 0 or 1, so an element counts once however many of its declarations set
    // them.
    counts().clip_path += props.clip_path;
    counts().mask += props.mask;
    counts().filter += props.filter;
    counts().unsupported += props.marker && shape;

    agg::trans_affine ctm = parent_ctm;
    std::string text;
    if (!viewport && attribute(n, "transform", text)) {
        agg::trans_affine local;
        if (parse_svg_transform(text, local)) {
            // The element's own transform acts first and the parent's after it: translate(10, 0)
            // inside scale(2) puts the local origin at 20. When the text does not parse, the
            // element is still drawn, with the parent's matrix alone.
            ctm = local;
            ctm *= parent_ctm;
        } else {
            ++counts().invalid_value;
        }
    }

    active_.push_back(n);
    if (shape) {
        draw_shape(n, st, ctm);
    } else if (use) {
        walk_use(n, st, ctm, depth);
    } else if (viewport) {
        walk_viewport(n, st, ctm, depth, nullptr);
    } else if (named(n, "switch")) {
        // The first child whose conditions hold; no extension is supported.
        for (const xmlNode* c = n->children; c; c = c->next) {
            if (!is_svg_element(c))
                continue;
            std::string extensions;
            if (attribute(c, "requiredExtensions", extensions) && !trim(extensions).empty())
                continue;
            // The choice is final: if this child draws nothing, its later siblings are still not
            // tried.
            walk(c, st, ctm, depth + 1);
            break;
        }
    } else {
        walk_children(n, st, ctm, depth);
    }
    active_.pop_back();
}

// A nested svg, or a symbol or svg drawn by use (whose width and height,
// when given, replace the element's).
void walker::walk_viewport(const xmlNode* n, const style_state& outer, const agg::trans_affine& ctm,
                           int depth, const xmlNode* use)
{
    style_state st = outer;
    // Without attributes the viewport is as large as the enclosing one, which is the 100% that SVG
    // gives as default.
    double x = 0, y = 0, w = st.frame.viewport_width, h = st.frame.viewport_height;
    // For a use, walk_use has already put the use's own x and y into ctm, and the target's are not
    // read.
    if (!use) {
        length(n, "x", svg_axis::x, st, x);
        length(n, "y", svg_axis::y, st, y);
    }
    // The target's width is read only when the use gives none that parses; the height below
    // follows the same rule on its own.
    if (!(use && length(use, "width", svg_axis::x, st, w)))
        length(n, "width", svg_axis::x, st, w);
    if (!(use && length(use, "height", svg_axis::y, st, h)))
        length(n, "height", svg_axis::y, st, h);
    if (!(w > 0 && h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return; // a viewport of no size draws nothing

    // Without a view box the box equals the viewport, so the fit comes out as the identity and
    // only x and y move the content.
    double box[4] = {0, 0, w, h};
    std::string text;
    if (attribute(n, "viewBox", text)) {
        if (!parse_svg_view_box(text, box))
            ++counts().invalid_value;
        else if (!(box[2] > 0 && box[3] > 0))
            return;
    }
    svg_aspect aspect;
    if (attribute(n, "preserveAspectRatio", text) && !parse_svg_aspect(text, aspect))
        ++counts().invalid_value;
    agg::trans_affine m = fit_view_box(box, aspect, w, h);
    // x and y are in the outer coordinate system, so they are applied after the fit and are not
    // scaled by it.
    m *= agg::trans_affine_translation(x, y);
    m *= ctm;
    // Changed only now, since the x, y, width and height read above are measured in the outer
    // viewport while the children are measured in this one.
    st.frame.viewport_width = box[2];
    st.frame.viewport_height = box[3];
    // A symbol's own properties were not applied by walk.
    if (use) {
        element_props props;
        apply_properties(n, st, props);
        if (props.display_none)
            return;
        st.group_opacity *= props.opacity;
    }
    walk_children(n, st, m, depth);
}

void walker::walk_use(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                      int depth)
{
    std::string reference;
    const xmlNode* target = nullptr;
    if (href(n, reference)) {
        reference = trim(reference);
        // Only references within the document are followed; any other form leaves target null and
        // is counted as bad.
        if (!reference.empty() && reference[0] == '#') {
            const auto found = ids_.find(reference.substr(1));
            if (found != ids_.end())
                target = found->second;
        }
    }
    // A reference to nothing, or to an element being drawn (the use's own
    // ancestor, or one that leads back here through other uses).
    if (!target || std::find(active_.begin(), active_.end(), target) != active_.end()) {
        ++counts().bad_reference;
        return;
    }
    double x = 0, y = 0;
    length(n, "x", svg_axis::x, st, x);
    length(n, "y", svg_axis::y, st, y);
    // x and y act as a translation inside the use's own transform, hence before ctm.
    agg::trans_affine m = agg::trans_affine_translation(x, y);
    m *= ctm;
    if (named(target, "symbol") || named(target, "svg")) {
        // These targets bypass walk, which would skip a symbol as a definition, so they are
        // registered as active here.
        active_.push_back(target);
        walk_viewport(target, st, m, depth + 1, n);
        active_.pop_back();
    } else if (is_svg_element(target)) {
        // walk registers the target itself, and draws nothing when it is a definition such as a
        // gradient.
        walk(target, st, m, depth + 1);
    }
}

// Fills path in user units; ctm serves to check the size and to choose the detail of circles. True
// with an empty path means there is legitimately nothing to draw, as for a rect of zero width, and
// draw_shape counts it as empty. False means the geometry is out of bounds.
bool walker::build_geometry(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm,
                            agg::path_storage& path)
{
    std::string text;
    if (named(n, "path")) {
        if (attribute(n, "d", text) && !parse_svg_path_data(text, path))
            ++counts().invalid_value; // drawn up to the error
    } else if (named(n, "polyline") || named(n, "polygon")) {
        std::vector<double> xy;
        if (attribute(n, "points", text) && !parse_svg_points(text, xy))
            ++counts().invalid_value;
        // A last x without its y is dropped. Adding to i, and not subtracting from size(), avoids
        // unsigned wrap-around on an empty list.
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            if (i == 0)
                path.move_to(xy[i], xy[i + 1]);
            else
                path.line_to(xy[i], xy[i + 1]);
        }
        if (named(n, "polygon") && xy.size() >= 2)
            path.close_polygon();
    } else if (named(n, "line")) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        length(n, "x1", svg_axis::x, st, x1);
        length(n, "y1", svg_axis::y, st, y1);
        length(n, "x2", svg_axis::x, st, x2);
        length(n, "y2", svg_axis::y, st, y2);
        path.move_to(x1, y1);
        path.line_to(x2, y2);
    } else if (named(n, "rect")) {
        double x = 0, y = 0, w = 0, h = 0, rx = -1, ry = -1;
        length(n, "x", svg_axis::x, st, x);
        length(n, "y", svg_axis::y, st, y);
        length(n, "width", svg_axis::x, st, w);
        length(n, "height", svg_axis::y, st, h);
        if (!(w > 0 && h > 0))
            return true;
        // A missing (or negative) corner radius takes the other one's value.
        if (!length(n, "rx", svg_axis::x, st, rx) || !(rx >= 0))
            rx = -1;
        if (!length(n, "ry", svg_axis::y, st, ry) || !(ry >= 0))
            ry = -1;
        // Filling in the missing radius has to precede the clamping. With rx 40 alone on a 100 x
        // 20 rect, ry becomes 40 and is then cut to 10, while rx stays 40. With neither given both
        // are 0 and the corners are square.
        if (rx < 0)
            rx = ry < 0 ? 0 : ry;
        if (ry < 0)
            ry = rx;
        rx = std::min(rx, w / 2);
        ry = std::min(ry, h / 2);
        if (rx > 0 && ry > 0) {
            // Starts just right of the top left corner and runs along the top, right, bottom and
            // left sides. The sweep flag matches that direction, so each corner arc bulges
            // outwards.
            path.move_to(x + rx, y);
            path.line_to(x + w - rx, y);
            path.arc_to(rx, ry, 0, false, true, x + w, y + ry);
            path.line_to(x + w, y + h - ry);
            path.arc_to(rx, ry, 0, false, true, x + w - rx, y + h);
            path.line_to(x + rx, y + h);
            path.arc_to(rx, ry, 0, false, true, x, y + h - ry);
            path.line_to(x, y + ry);
            path.arc_to(rx, ry, 0, false, true, x + rx, y);
        } else {
            path.move_to(x, y);
            path.line_to(x + w, y);
            path.line_to(x + w, y + h);
            path.line_to(x, y + h);
        }
        path.close_polygon();
    } else { // circle or ellipse
        double cx = 0, cy = 0, rx = 0, ry = 0;
        length(n, "cx", svg_axis::x, st, cx);
        length(n, "cy", svg_axis::y, st, cy);
        if (named(n, "circle")) {
            length(n, "r", svg_axis::other, st, rx);
            ry = rx;
        } else {
            length(n, "rx", svg_axis::x, st, rx);
            length(n, "ry", svg_axis::y, st, ry);
        }
        if (!(rx > 0 && ry > 0))
            return true;
        // The bounding box first, so that the polygon below is made only
        // for a circle whose size is bounded.
        path.move_to(cx - rx, cy - ry);
        path.line_to(cx + rx, cy + ry);
        path.line_to(cx - rx, cy + ry);
        path.line_to(cx + rx, cy - ry);
        if (!path_within_bound(path, ctm))
            return false;
        // The corners served only the check and would otherwise be drawn with the circle.
        path.remove_all();
        // An inscribed polygon whose sagitta, r (1 - cos(pi / n)), is at most
        // the tolerance in device pixels.
        const double r_px = std::max(rx, ry) * max_stretch(ctm);
        const double t = scene_flattening_tolerance_px / r_px;
        // When the tolerance reaches the radius, four points are enough, and acos is kept from
        // arguments below -1. Otherwise, for t = 0.01, acos(0.99) is about 0.1415 and pi / 0.1415
        // is about 22.2, giving 23 segments; the floor is 8.
        const int segments =
            t >= 1 ? 4 : std::max(8, int(std::ceil(M_PI / std::acos(1 - t))));
        for (int i = 0; i < segments; ++i) {
            const double a = 2 * M_PI * i / segments;
            const double px = cx + rx * std::cos(a), py = cy + ry * std::sin(a);
            if (i == 0)
                path.move_to(px, py);
            else
                path.line_to(px, py);
        }
        path.close_polygon();
    }
    return path_within_bound(path, ctm);
}

// Moves the shape's contents into the scene, so its points are counted beforehand and the caller
// must not use it afterwards. The vertex total kept here is what the budget in draw_shape is
// measured against.
void walker::push_shape(scene_shape& shape)
{
    counts().vertices += int64_t(shape.points.size());
    ++counts().shapes;
    out_.shapes.push_back(std::move(shape));
}

void walker::draw_shape(const xmlNode* n, const style_state& st, const agg::trans_affine& ctm)
{
    agg::path_storage path;
    if (!build_geometry(n, st, ctm, path)) {
        ++counts().bad_geometry;
        return;
    }
    argb_color fill_color = 0, stroke_color = 0;
    // A line encloses no area, so its fill is not even resolved. Because of the short circuit,
    // paints of invisible shapes do not reach the gradient, pattern or reference counts.
    const bool fills = st.visible && !named(n, "line") &&
                       resolve_paint(st.fill, st, st.fill_opacity, fill_color);
    const bool strokes = st.visible && st.pen.width > 0 &&
                         resolve_paint(st.stroke, st, st.stroke_opacity, stroke_color);
    bool drew = false;
    // Returns true when the element must be abandoned. Bad geometry in the fill thus also skips
    // the stroke, so the element is not counted as bad twice. Too many vertices ends the whole
    // walk.
    auto outcome = [&](outline_result r, scene_shape& shape) {
        if (r == outline_result::too_many)
            throw refusal("more than " + std::to_string(scene_max_vertices) + " vertices");
        if (r == outline_result::bad_geometry) {
            ++counts().bad_geometry;
            return true;
        }
        if (r == outline_result::drawn) {
            push_shape(shape);
            drew = true;
        }
        return false;
    };
    const int64_t budget_left = scene_max_vertices - counts().vertices;
    if (path.total_vertices() > 0 && fills) {
        scene_shape shape;
        shape.color = fill_color;
        shape.rule = st.rule;
        if (outcome(outline_fill(path, ctm, budget_left, shape), shape))
            return;
    }
    if (path.total_vertices() > 0 && strokes) {
        scene_shape shape;
        shape.color = stroke_color;
        // A stroke's outline can overlap itself, and even-odd would leave holes there, so the
        // element's fill-rule is not used.
        shape.rule = rule_non_zero;
        bool dashes_solid = false;
        // The budget is computed afresh because the fill may just have used part of it.
        const outline_result r = outline_stroke(path, ctm, st.pen,
                                                scene_max_vertices - counts().vertices, shape,
                                                dashes_solid);
        counts().dashes_solid += dashes_solid;
        if (outcome(r, shape))
            return;
        counts().strokes += r == outline_result::drawn;
    }
    // Bad geometry has returned by now, so such an element is not counted as empty as well.
    if (!drew)
        ++counts().empty;
}

// The colour a paint draws with, its alpha scaled by opacity and the group
// opacity; false when it draws nothing.
bool walker::resolve_paint(const svg_paint& paint, const style_state& st, double opacity,
                           argb_color& out)
{
    uint32_t rgb = 0;
    double alpha = 1;
    if (paint.kind == svg_paint::none || paint.kind == svg_paint::inherit) {
        return false;
    } else if (paint.kind == svg_paint::solid) {
        rgb = rgb_of(paint.color, st);
    } else {
        // An empty reference marks a target outside the document, so it goes straight to the
        // fallback without a lookup.
        const auto found = paint.reference.empty() ? ids_.end() : ids_.find(paint.reference);
        const xmlNode* target = found == ids_.end() ? nullptr : found->second;
        if (target && (named(target, "linearGradient") || named(target, "radialGradient"))) {
            ++counts().gradients;
            if (!gradient_color(target, st, rgb, alpha))
                return false; // a gradient without stops paints nothing
        } else if (target && named(target, "pattern")) {
            ++counts().patterns;
            rgb = pattern_color(target, st);
        } else {
            ++counts().bad_reference;
            // With no fallback, or with none, the paint draws nothing.
            if (paint.fallback != svg_paint::fallback_solid)
                return false;
            rgb = rgb_of(paint.fallback_color, st);
        }
    }
    // An opacity of 0.5 in a group at 0.5 gives 63.75, rounded to 64. A product that rounds to 0
    // counts as drawing nothing, and the negated test also catches NaN.
    const double a = std::round(255 * clamp01(opacity * st.group_opacity * alpha));
    if (!(a >= 1))
        return false;
    // Alpha goes in the top byte: red at alpha 64 becomes 0x40FF0000.
    out = (argb_color(a) << 24) | (rgb & 0xFFFFFFu);
    return true;
}

// The mean of the stops' colours and opacities, each stop counting once
// whatever its offset. Stops come from the first gradient along the href
// chain that has any.
bool walker::gradient_color(const xmlNode* gradient, const style_state& st, uint32_t& rgb,
                            double& alpha)
{
    std::unordered_set<const xmlNode*> seen;
    // An href chain may lead back to a gradient already visited; the failed insert then ends the
    // loop.
    for (const xmlNode* g = gradient; g && seen.insert(g).second;) {
        double r = 0, gr = 0, b = 0, a = 0;
        int stops = 0;
        for (const xmlNode* c = g->children; c; c = c->next) {
            if (!is_svg_element(c) || !named(c, "stop"))
                continue;
            style_state stop_style = st;
            element_props props;
            apply_properties(c, stop_style, props);
            // Taken from stop_style and not from st, because the stop may set `color` itself.
            const uint32_t color = props.stop_color.kind == svg_color::rgb
                                       ? props.stop_color.value
                                       : stop_style.color;
            r += (color >> 16) & 0xFF;
            gr += (color >> 8) & 0xFF;
            b += color & 0xFF;
            a += props.stop_opacity;
            ++stops;
        }
        if (stops > 0) {
            // The sums stay in floating point and are rounded once. A red and a blue stop give
            // 127.5 for each of the two channels, which rounds to 128, so the result is 0x800080.
            rgb = (uint32_t(std::lround(r / stops)) << 16) |
                  (uint32_t(std::lround(gr / stops)) << 8) | uint32_t(std::lround(b / stops));
            alpha = a / stops;
            return true;
        }
        std::string reference;
        const xmlNode* next = nullptr;
        if (href(g, reference) && !reference.empty() && reference[0] == '#') {
            const auto found = ids_.find(reference.substr(1));
            if (found != ids_.end() && (named(found->second, "linearGradient") ||
                                        named(found->second, "radialGradient")))
                next = found->second;
        }
        // Stays null when the link is missing or leads to something other than a gradient, which
        // ends the search without a colour.
        g = next;
    }
    return false;
}

// The first solid fill named inside the pattern, else mid grey.
uint32_t walker::pattern_color(const xmlNode* pattern, const style_state& st)
{
    std::vector<const xmlNode*> stack(1, pattern);
    while (!stack.empty()) {
        const xmlNode* n = stack.back();
        stack.pop_back();
        style_state probe = st;
        // Cleared so that only a fill set on this very element is noticed, not one that came in
        // with st.
        probe.fill.kind = svg_paint::none;
        element_props props;
        apply_properties(n, probe, props);
        // The pattern's own fill is passed over, as are fills that are themselves references. The
        // colour is resolved with probe so that a `color` on the same element applies.
        if (n != pattern && probe.fill.kind == svg_paint::solid)
            return rgb_of(probe.fill.color, probe);
        // Pushed in reverse so that elements are examined in document order, which makes the
        // result the first fill in the text.
        for (const xmlNode* c = n->last; c; c = c->prev)
            if (is_svg_element(c))
                stack.push_back(c);
    }
    return 0x808080;
}

} // namespace

// Returns false with error set when the walk was refused or the scene holds no shapes. Shapes
// added before a refusal stay in out, so its contents mean something only on true. The emptiness
// test looks at the whole list, so out should come in without shapes. Exceptions other than
// refusal pass through to the caller.
bool walk_svg_document(const xmlDoc* doc, int width, int height, scene& out, std::string& error)
{
    try {
        walker w(doc, out);
        w.walk_root(xmlDocGetRootElement(doc), width, height);
    } catch (const refusal& r) {
        error = r.what();
        return false;
    }
    if (out.shapes.empty()) {
        error = "nothing to fill";
        return false;
    }
    return true;
}
