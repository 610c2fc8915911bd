// freetype_bands: cuts a polygon with more points than one FT_Outline can
// hold into horizontal bands of whole pixel rows, each an outline FreeType
// can draw alone, in one pass over the polygon's edges.
//
// An edge goes to every band whose rows its y range reaches (an end exactly
// on a band's lower or upper line does not reach it, so horizontal edges on
// a band line go nowhere: they carry no cover). Consecutive edges of a ring
// in one band form a chain; a chain that leaves the band is closed through a
// vertical edge at closure_x, right of the image, and back along a horizontal
// edge to its start. Cover right of every visible pixel changes none of them,
// so within its rows every band has the polygon's own winding number. A ring
// wholly inside one band comes out as it is. Rows the polygon's edges never
// reach outside [first_row, last_row) are left out.
//
// Calling order: build, then band_count and band; a band stays valid until
// the next build. Bands may exceed the outline limit: the caller checks and
// may build again from an overflowing band, which is a polygon too.
//
// Ownership: owns the bands' arrays, which keep their largest size between
// builds, so building allocates only while they grow. Input is borrowed.
//
// Units: 26.6 fixed point (1/64 pixel) as FreeType draws, y up; rows counted
// up from y = 0.
#ifndef FILLERS_FREETYPE_FREETYPE_BANDS_H
#define FILLERS_FREETYPE_FREETYPE_BANDS_H

#include <cstdint>

#include <ft2build.h>
#include FT_FREETYPE_H

class freetype_bands
{
public:
    // One band's outline: rings whose ends are contour_ends (inclusive
    // point indices, as in an FT_Outline, but 32-bit).
    struct band
    {
        const FT_Vector* points;
        int32_t point_count;
        const int32_t* contour_ends;
        int32_t contour_count;
        int32_t row_begin, row_end; // rows [row_begin, row_end) it covers
    };

    freetype_bands() = default;
    freetype_bands(const freetype_bands&) = delete;
    freetype_bands& operator=(const freetype_bands&) = delete;
    ~freetype_bands();

    // Bands of band_rows rows (the last one shorter) from first_row up to
    // last_row over the rings of points ending at contour_ends. False when
    // memory runs out or the arguments make no bands; band_count is 0 then.
    bool build(const FT_Vector* points, const int32_t* contour_ends,
               int32_t contour_count, int32_t first_row, int32_t last_row,
               int32_t band_rows, FT_Pos closure_x);

    int32_t band_count() const { return used_bands; }
    band get(int32_t index) const;

private:
    struct band_store
    {
        FT_Vector* points = nullptr;
        int32_t* contour_ends = nullptr;
        int32_t point_count = 0, point_capacity = 0;
        int32_t contour_count = 0, contour_capacity = 0;
        // The open chain: its first point's index and the ring edge it last
        // took, or -1 when no chain is open.
        int32_t chain_start = 0;
        int32_t last_edge = -1;
        int32_t first_edge = 0; // ring edge the open chain began with
        int32_t ring_mark = -1; // last ring that opened a chain here
    };

    // Band whose rows hold y (floor), and whether y lies on its lower line.
    struct band_place
    {
        int64_t index;
        bool on_line;
    };
    band_place place(FT_Pos y) const;

    bool push_point(band_store& b, FT_Vector p);
    bool close_chain(band_store& b, int32_t ring_edges);
    bool grow_bands(int32_t count);

    band_store* bands = nullptr;
    int32_t band_capacity = 0;
    int32_t used_bands = 0;
    int32_t* open_bands = nullptr; // bands holding an open chain of this ring
    int32_t open_count = 0;
    int32_t first = 0, last = 0, rows_per_band = 1;
    FT_Pos base = 0;         // y of first_row's lower line
    FT_Pos height = 64;      // of one band
    double per_height = 1.0; // 1 / height, a first guess at the division
    FT_Pos closure = 0;
};

#endif
