/*
 * Keeps the built-in hatch pattern definitions as one raw text in pattern-file layout, returned
 * unparsed for the caller to read. A line starting with ";;" is a comment, and a line starting
 * with "*" opens a pattern with its name and, after the first comma, a description. Each following
 * line up to the next "*" describes one family of parallel lines by comma-separated numbers.
 * Descriptions may themselves contain commas, as in "ANSI Iron, Brick, Stone masonry", so the name
 * ends at the first comma. Angles may be negative, as -32 in AR-CONC, and a line with only five
 * numbers draws continuously with no dash list.
 */
#include "torv/engine/hatch_pattern.hpp"

namespace torv::engine {
namespace {

// Every pattern line: angle, origin x, origin y, shift along, spacing
// (never 0), dashes. Written for this program, lengths in millimetres.
constexpr std::string_view kLibrary = R"(;; Built-in hatch patterns of Quorvane drawings; lengths in millimetres.
;; Line fields: angle, origin x, origin y, shift along, spacing, dashes (positive dash, negative gap, 0 dot).
*ANSI31,ANSI Iron, Brick, Stone masonry
45,0,0,0,3.175
*ANSI32,ANSI steel: paired diagonal lines
45,0,0,0,9
45,0,1.5,0,9
*ANSI33,ANSI Bronze, Brass, Copper
45,0,0,0,6.35
45,4.49013,0,0,6.35,3.175,-1.5875
*ANSI34,ANSI plastic and rubber: diagonal bands of four lines
45,0,0,0,18
45,0,1.5,0,18
45,0,3,0,18
45,0,4.5,0,18
*ANSI35,ANSI refractory: diagonal lines between dash-dot lines
45,0,0,0,6
45,0,3,0,6,8,-1.5,0,-1.5
*ANSI36,ANSI stone and glass: staggered diagonal dash-dot lines
45,0,0,5.5,3,8,-1.5,0,-1.5
*ANSI37,ANSI Lead, Zinc, Magnesium, Sound/Heat/Elec Insulation
45,0,0,0,3.175
135,0,0,0,3.175
*ANSI38,ANSI aluminium: diagonal lines crossed by long dashes
45,0,0,0,3
135,0,0,6,3,8,-4.5
*ANGLE,Steel angles on a square grid
0,0,0,0,7,5,-2
90,0,0,0,7,5,-2
*AR-B816,Block wall: 200 x 400 blocks in stretcher bond
0,0,0,0,200
90,0,0,200,200,200,-200
*AR-B816C,Block wall: 200 x 400 blocks with 10 mm joints
0,0,0,0,200
0,0,10,0,200
90,0,10,200,200,190,-210
90,10,10,200,200,190,-210
*AR-B88,Block wall: 200 x 200 blocks in half bond
0,0,0,0,200
90,0,0,200,100,200,-200
*AR-BRELM,Brick wall in English bond, 215 x 65 bricks
0,0,0,0,65
90,0,0,130,215,65,-65
90,53.75,65,130,107.5,65,-65
*AR-BRSTD,Brick wall in stretcher bond, 215 x 65 bricks
0,0,0,0,65
90,0,0,65,107.5,65,-65
*AR-CONC,Random dot and dashes
37,0,0,3.3437,4.66,4,-2.5,0,-6.5,0,-2.5
7,0,0,2.5,7,6,-2.5,0,-2.5,0,-6.5
-32,0,0,7,3.5,8,-3,0,-7,0,-3
127,0,0,4.66,3.3437,0,-6.5,4,-2.5,0,-2.5
*AR-HBONE,Brick paving in herringbone
45,0,0,100,100,300,-100
135,70,70,100,100,200,-200
*AR-PARQ1,Parquet: 300 mm squares of five strips, turned square by square
90,0,0,300,300,300,-300
90,60,0,300,300,300,-300
90,120,0,300,300,300,-300
90,180,0,300,300,300,-300
90,240,0,300,300,300,-300
90,300,0,300,300,300,-300
0,300,0,300,300,300,-300
0,300,60,300,300,300,-300
0,300,120,300,300,300,-300
0,300,180,300,300,300,-300
0,300,240,300,300,300,-300
0,300,300,300,300,300,-300
*AR-RROOF,Roof tiles seen from above: staggered strokes
0,0,0,40,25,300,-60,120,-30
0,30,12.5,-30,25,90,-15,150,-20
*AR-RSHKE,Wooden shakes in courses of 300 mm
0,0,0,0,300,150,-130,180,-80,220,-100
90,0,0,300,215,290,-310
90,150,0,300,215,280,-320
90,330,0,300,215,270,-330
*AR-SAND,Sand: scattered dots
37,0,0,1.1,1.6,0,-1.5,0,-1.7
7,0,0,2.4,2,0,-0.8,0,-1.5,0,-2.6
-32,0,0,2.8,1.9,0,-2.3,0,-1,0,-3.5
127,0,0,1.6,1.1,0,-1.7,0,-1.5
*BOX,Square tubes on a grid
0,0,0,0,20,10,-10
0,0,10,0,20,10,-10
90,0,0,0,20,10,-10
90,10,0,0,20,10,-10
*BRASS,Brass: lines alternating with dashed lines
0,0,0,0,6
0,0,3,0,6,3,-1.5
*BRICK,Brick courses in half bond
0,0,0,0,6
90,0,0,0,12,6,-6
90,6,0,0,12,-6,6
*CLAY,Clay: three close lines and a dashed line
0,0,0,0,5
0,0,0.8,0,5
0,0,1.6,0,5
0,0,3.2,0,5,5,-3
*CORK,Cork: lines with short slanted strokes
0,0,0,0,4
135,1,-1,0,9,4,-5
135,2,-1,0,9,4,-5
*CROSS,Small crosses, staggered
0,0,0,8,8,4,-12
90,2,-2,8,8,4,-12
*DASH,Dashed lines
0,0,0,3,3,3,-3
*DOLMIT,Rock strata: lines with slanted strokes
0,0,0,0,6
45,0,0,0,17,8.5,-17
*DOTS,A series of dots
0,0,0,3.175,3.175,0,-3.175
*EARTH,Ground: blocks of horizontal and vertical strokes
0,0,0,6,6,6,-6
0,0,2,6,6,6,-6
0,0,4,6,6,6,-6
90,7,0,6,6,6,-6
90,9,0,6,6,6,-6
90,11,0,6,6,6,-6
*ESCHER,Three-way net with open joints
0,0,0,10,17.3205,16,-4
60,0,0,10,17.3205,16,-4
120,0,0,10,17.3205,16,-4
*FLEX,Flexible material: dashed lines with slanted ticks
0,0,0,0,6,6,-6
45,6,0,4,4,1.5,-6,1.5,-9
*GOST_GLASS,Glass, GOST style
45,0,0,6,6,5,-7
45,2,0,6,6,2,-10
45,0,2,6,6,2,-10
*GOST_WOOD,Wood, GOST style
90,0,0,0,6,10,-2
90,2,-2,0,6,6,-1.5,3,-1.5
90,4,-5,0,6,10,-2
*GOST_EARTH,Ground, GOST style
45,0,0,0,10,10,-10
45,3,0,0,10,10,-10
45,6,0,0,10,10,-10
*GRAVEL,Gravel: scattered short strokes
228,2.4,3,-4.9,7.3,2.4,-5
304,1,0.5,5.1,6.9,2.9,-4.3
42,3.3,1.1,6,4.2,1.9,-7.1
117,4.5,2.2,-3.8,6.1,2.2,-6.4
178,6.2,4.4,-7.2,2.8,1.6,-8.9
8,0.2,5.6,7,3.5,2.7,-5.8
*GRASS,Grass: tufts of three strokes
90,0,0,18,18,5,-31
45,0,0,0,25,5,-20
135,0,0,0,25,5,-20
*GRATE,Grating: fine lines over a vertical grid
0,0,0,0,0.8
90,0,0,0,3
*HEX,Hexagons
0,0,0,0,5.19615,3,-6
120,0,0,0,5.19615,3,-6
60,3,0,0,5.19615,3,-6
*HONEY,Honeycomb
0,0,0,4.5,2.598076,3,-6
120,0,0,4.5,2.598076,3,-6
60,0,0,4.5,2.598076,-6,3
*HOUND,Houndstooth check
0,0,0,6,1.5,24,-12
90,0,0,-6,1.5,24,-12
*INSUL,Insulation: lines with two dashed lines between
0,0,0,0,9
0,0,3,0,9,3,-3
0,0,6,0,9,3,-3
*JIS_LC_20,JIS long chain 20
0,0,0,0,20,32,-3,2,-3
*JIS_LC_20A,JIS long chain 20, doubled
0,0,0,0,20,32,-3,2,-3
0,0,0.5,0,20,32,-3,2,-3
*LINE,Parallel lines
0,0,0,0,3.175
*MUDST,Mud and sand: dashes with dots
0,0,0,12,6,6,-6,0,-6,0,-6
*NET,Horizontal/vertical grid
0,0,0,0,6.35
90,0,0,0,6.35
*NET3,Three-way grid at 0, 60 and 120 degrees
0,0,0,0,3
60,0,0,0,3
120,0,0,0,3
*PLAST,Plastic: groups of three lines
0,0,0,0,6
0,0,0.8,0,6
0,0,1.6,0,6
*PLASTI,Plastic: groups of three lines and a single line
0,0,0,0,6
0,0,0.8,0,6
0,0,1.6,0,6
0,0,4,0,6
*SACNCR,Concrete: diagonal lines with dotted lines between
45,0,0,0,2.5
45,1.75,0,0,2.5,0,-2.5
*SQUARE,Small squares on a grid
0,0,0,0,3,3,-3
90,0,0,0,3,3,-3
*STARS,Six-pointed stars
0,0,0,0,5.19615,3,-3
60,0,0,0,5.19615,3,-3
120,1.5,2.598076,0,5.19615,3,-3
*STEEL,Steel: paired diagonal lines
45,0,0,0,3
45,0,1.5,0,3
*SWAMP,Marsh: reeds over water lines
0,0,0,12,21,3,-21
90,1.5,0,21,12,1.5,-40.5
90,2,0,21,12,1.2,-40.8
90,1,0,21,12,1.2,-40.8
60,2.5,0,12,21,1,-23
120,0.5,0,12,21,1,-23
*TRANS,Heat transfer material: lines alternating with dashed lines
0,0,0,0,6
0,0,3,0,6,3,-3
*TRIANG,Equilateral triangles
60,0,0,5,8.660254,5,-5
120,0,0,5,8.660254,5,-5
0,-2.5,4.330127,5,8.660254,5,-5
*ZIGZAG,Stepped zigzag
0,0,0,3,3,3,-3
90,3,0,3,3,3,-3
)";

}  // namespace

// The view points at a constexpr literal with static storage, so it stays valid for the whole
// program and no copy or allocation is made. For example the DOTS line
// "0,0,0,3.175,3.175,0,-3.175" describes horizontal rows 3.175 apart, each shifted 3.175 along the
// row, with a dot then a gap of 3.175.
std::string_view builtInHatchPatterns() noexcept { return kLibrary; }

}  // namespace torv::engine
