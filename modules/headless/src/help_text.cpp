/*
 * Supplies the version line and the help screen as plain text. The help text is built once, as a
 * function-local static on the first call, and every caller gets a reference to that same string.
 * It lists each command's arguments, the view and style words, and the exit codes.
 */
#include <string>

#include "torv/headless/dispatch.hpp"

namespace torv::kest::headless {

// Returns a fixed literal; nothing here reads it from the build.
std::string versionText() { return "Quorvane 1.0.1"; }

// Every command's usage, listed whether or not this build has the command yet.
const std::string& helpText() {
  // A local static is initialised only once, even if first calls happen concurrently, and it lives
  // until the program ends, so the reference returned below never dangles. Exit status 2 described
  // at the end matches what reportFeatureErrors and the import reporting return, so the text and
  // that code have to change together.
  static const std::string text =
      "quorvane-cli - Quorvane designs without the user interface\n"
      "\n"
      "  quorvane-cli info     <design> [--json]\n"
      "  quorvane-cli params   <design> [--json]\n"
      "  quorvane-cli bom      <design> [--parts-only] [--output <file.csv|file.xlsx>] [--json]\n"
      "  quorvane-cli pack     <design> --output <folder|file.zip>\n"
      "  quorvane-cli drawing  <drawing.dwg|dxf|kxcad> --output <file.pdf|file.dxf> [--sheet <name>]...\n"
      "  quorvane-cli features <design> [--json]\n"
      "  quorvane-cli massprops <design> [--component <name>] [--json]\n"
      "  quorvane-cli check    <design> [--json]     (exit 1 when a feature is in error or a body is not sound)\n"
      "  quorvane-cli set      <design> <name>=<expression>... [--output <file>]\n"
      "  quorvane-cli run      <script.py> [--design <file>] [--save] [--output <file>] [-- <arguments>...]\n"
      "  quorvane-cli export   <design> --output <file> [--format step|iges|stl|3mf|png|jpg|dxf|dwg] [--schema ap203|ap214|ap242] [--units mm|cm|m|in|ft]\n"
      "                        [--faces]     (iges: trimmed surfaces instead of B-rep solids)\n"
      "                        [--sketch <name>]     (dxf, dwg: that sketch; without it the bodies as 3D solids)\n"
      "                        [--per-component] [--per-body] [--ascii] [--deviation <mm>] [--angle <degrees>]     (stl, 3mf)\n"
      "  quorvane-cli import   <file.step|file.igs|file.stl|file.dxf|file.dwg> [--output <design.kxdesign>] [--units <unit of an stl or a drawing>]\n"
      "                        [--layers <a,b>] [--json]     (a drawing's 3D solids as bodies; a drawing with none as a sketch on XY)\n"
      "  quorvane-cli render   <design> --output <file.png|jpg> [--view <view>] [--style <style>] [--size <W>x<H>] [--section <plane>] [--analysis <name>]\n"
      "                        [--transparent] [--quality <1-100>]\n"
      "  quorvane-cli sweep    <design>\n"
      "  quorvane-cli lock     <design>\n"
      "  quorvane-cli versions <design> [--json]\n"
      "  quorvane-cli keep     <design> [--comment <text>]\n"
      "  quorvane-cli mcp\n"
      "  quorvane-cli version\n"
      "  quorvane-cli help\n"
      "\n"
      "Views: iso, top, bottom, front, back, left, right, swiso, seiso, neiso,\n"
      "nwiso, or where the eye is as x,y,z. Styles: shaded_edges, shaded,\n"
      "shaded_hidden_edges, wireframe, wireframe_hidden_dashed, hidden. mcp serves the Model Context Protocol on standard input and\n"
      "output, for an AI agent to drive one design. sweep regenerates the design\n"
      "with each plain-valued parameter at several values and reports any result\n"
      "that is neither sound bodies nor a feature error that says why.\n"
      "\n"
      "Exit status: 0 done; 1 it could not be done; 2 done, but the design has\n"
      "features in error.\n";
  // Every call returns a reference to the same unchanging string rather than a fresh copy.
  return text;
}

}  // namespace torv::kest::headless
