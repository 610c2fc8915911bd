// The text set's fixed data, built with or without FreeType: its sizes, its
// font's place and the paragraph it lays out, plain prose written for this
// benchmark, about 2,100 glyphs besides spaces; a newline starts a new line.
#include "scenes/text_set.h"

// Defines the constants that text_set.h declares extern, so this data links without any FreeType
// call; make_text_scene takes a size, a font path and a text as arguments. Including that header
// matters: a const at namespace scope is otherwise local to its own file, and other files could
// not link to it. The array bound is text_set_size_count, so a sixth size fails to compile until
// the count is raised, while a missing one would silently become 0.
const int text_set_sizes_px[text_set_size_count] = {9, 12, 16, 24, 48};
// Nothing is opened here; make_text_scene checks the path it is given with stat and, if that
// fails, returns false with a message naming the font package.
const char* const text_set_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Line breaks in this raw string are layout: the one right after the opening parenthesis moves the
// first words down to baseline ascent + one line height, and the two between paragraphs leave one
// empty line. Keep each paragraph on one source line, since wrapping it here would force breaks at
// every size.
const char* const text_set_paragraph = R"PARAGRAPH(
Every morning the ferry leaves the small harbour at a quarter past six, whatever the weather says. The captain, a patient woman who has crossed the same grey strait for nineteen years, counts the passengers twice and the gulls never. Fishermen carry their crates of ice down the ramp; two schoolchildren argue about a football match; a baker balances trays of warm bread on his shoulder and refuses every offer of help. Nobody looks at the water any more, except the visitors, who lean over the rail and take pictures of waves that look exactly like the waves of yesterday.

On the far shore the town wakes slowly. Shutters rise with a rattle, a radio plays a song that was popular long ago, and the smell of coffee drifts out of a kitchen whose door is always open. The old lighthouse no longer guides anyone: its lamp was replaced by a blinking buoy in 1987, yet the keeper's grandson still climbs the 112 steps each evening to wind the clock that nobody reads. He says the stairs keep his knees honest. His neighbours say he simply likes the view, and they are probably right.

By noon the market square is full. Apples, quinces and late plums are piled in wooden boxes; cheeses sweat gently under striped awnings; a man sells keys, buttons, hinges and other things that might be useful one day. Prices are written in chalk and change whenever the seller feels like it. Children chase a dog that has stolen half a sausage, and the dog, clearly experienced, zigzags between the stalls without knocking over a single jar of honey.

In the afternoon the wind turns, and the clouds come in low from the west. The ferry makes its last crossing at five, heavier now with sacks of flour, a bicycle, three crates of quiet hens and a tired musician holding his violin case like a sleeping child. The captain checks the sky, checks her watch, and sounds the horn once, briefly, because that is the custom and customs are cheaper than arguments.

Night arrives without ceremony. Windows glow yellow, then blue as televisions flicker on; a cat walks the length of the harbour wall as if inspecting it for the owners. Somewhere a door bangs, a voice calls a name, and the answer comes back faint and cheerful. The tide rises, the boats knock softly against their fenders, and the town, having done nothing remarkable all day, sleeps well.

Tomorrow the ferry will leave again at a quarter past six. The baker will carry his bread, the gulls will go uncounted, and somebody new will lean over the rail to photograph the same old sea, certain that this morning, for once, it looks different.
)PARAGRAPH";
