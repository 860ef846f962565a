/*
 * Checks script transactions: blocks opened with `d.transaction` gather their edits into one undo
 * entry, or none when they raise or are cancelled. Cases cover nesting, undo inside a block,
 * entering twice, closing the design with a block open, blocks left open at the end of a run, and
 * when regeneration happens. `xactCheck` runs each script on a fresh design and compares its
 * output and its new undo entries, newest first.
 */
#include <pybind11/embed.h>

#include "xact_fixtures.hpp"

namespace torv::kest::script {
namespace {

namespace py = pybind11;
using testing::ClassesOneDesign;
using testing::XactCase;
using testing::xactCheck;
using testing::xactRun;

TEST(XactTransaction, BlocksAreOneUndoStepOrNone) {
  // An unnamed block is recorded as "Script", and inner blocks join the outer entry under its
  // name. `__exit__` on a block never entered, or already ended, returns False, so it never
  // swallows an exception. A second `__enter__` is refused while the first stays open, so the
  // later edit joins it. needs_regeneration is still True after the inner block closes and False
  // only after the outer one.
  const XactCase cases[] = {
      {"unnamed block", "with d.transaction():\n    d.author = 'a'\n    d.part_number = 'b'\n", "", {"Script"}},
      {"named block of three edits",
       "with d.transaction('T3'):\n    d.author = 'a'\n    d.part_number = 'b'\n    d.description = 'c'\n"
       "print(d.author, d.part_number, d.description)\n",
       "a b c\n", {"T3"}},
      {"nested blocks take the outer name",
       "with d.transaction('Outer'):\n    d.author = 'a'\n    with d.transaction('Inner'):\n"
       "        d.part_number = 'b'\n",
       "", {"Outer"}},
      {"a block that raises is undone",
       "try:\n    with d.transaction('T'):\n        d.author = 'x'\n        raise KeyError('k')\n"
       "except KeyError as e:\n    print('KeyError', repr(d.author))\n",
       "KeyError ''\n", {}},
      {"an inner block that raises leaves the outer one's changes",
       "with d.transaction('O'):\n    d.author = 'a'\n    try:\n        with d.transaction('I'):\n"
       "            d.part_number = 'b'\n            raise ValueError()\n    except ValueError:\n        pass\n"
       "    print(d.author, repr(d.part_number))\n",
       "a ''\n", {"O"}},
      {"exit of a block never entered", "print(d.transaction('X').__exit__(None, None, None))\n", "False\n", {}},
      {"the object 'as' gives ends with the block",
       "with d.transaction('A') as t:\n    d.author = 'a'\nprint(t.__exit__(None, None, None))\n", "False\n",
       {"A"}},
      {"entering twice is refused before anything opens",
       "t = d.transaction()\nt.__enter__()\ntry:\n    t.__enter__()\nexcept q.Error as e:\n    print(e)\n"
       "d.author = 'a'\nprint(t.__exit__(None, None, None))\n",
       "This transaction is open already.\nFalse\n", {"Script"}},
      {"regenerated at the end of the outermost block only",
       "f = d.feature('Extrude1')\nwith d.transaction('Roll'):\n    with d.transaction():\n"
       "        d.roll_before(f)\n    print(d.needs_regeneration)\n    d.roll_to_end()\n"
       "print(d.needs_regeneration, f.rolled_back)\n",
       "True\nFalse False\n", {"Roll"}},
  };
  for (const auto& c : cases) {
    // A fresh design for each case, so one case's entries do not count in the next.
    ClassesOneDesign d;
    xactCheck(d.design, c);
  }
}

TEST(XactTransaction, UndoInsideABlockDoesNothing) {
  ClassesOneDesign d;
  auto run = xactRun(d.design,
                     "d.author = 'first'\nwith d.transaction('T'):\n    d.description = 'x'\n"
                     "    print(d.undo(), d.redo(), d.author)\n");
  EXPECT_TRUE(run.ok) << run.error;
  // Undo and redo both return False inside the block, and the author set before it stays.
  EXPECT_EQ(run.output, "False False first\n");
  // Newest first: the block, then the edit made before it.
  EXPECT_EQ(d.design.undoNames(), (std::vector<std::string>{"T", "Edit properties"}));
  EXPECT_EQ(d.design.properties.description, "x");
}

TEST(XactTransaction, AnExceptionComesOutOfTheBlockUnchanged) {
  ClassesOneDesign d;
  auto run = xactRun(d.design, "with d.transaction('T'):\n    d.author = 'x'\n    raise KeyError('kept')\n");
  EXPECT_FALSE(run.ok);
  // The KeyError reaches the run's error with its own text, not turned into the module's error.
  EXPECT_NE(run.error.find("KeyError: 'kept'"), std::string::npos) << run.error;
  // The author edit made inside the block was taken back as the exception left it.
  EXPECT_EQ(d.design.author, "");
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(XactTransaction, ClosingTheDesignCancelsAnOpenBlockFirst) {
  ClassesOneDesign d;
  // Makes the design current so that the Python design object is built on the current reference.
  setCurrentDesign(&d.design, {});
  py::object design = py::cast(PyDesign{currentDesignRef()});
  py::object block = design.attr("transaction")("Left");
  py::object entered = block.attr("__enter__")();
  design.attr("author") = "changed";
  EXPECT_EQ(currentDesignRef()->openTransactions, 1);
  // Closing the design with the block open rolls back its edit. Ending the block afterwards,
  // through either object, returns False and records nothing.
  setCurrentDesign(nullptr, {});
  EXPECT_FALSE(d.design.inTransaction());
  EXPECT_EQ(d.design.author, "");
  EXPECT_FALSE(entered.attr("__exit__")(py::none(), py::none(), py::none()).cast<bool>());
  EXPECT_FALSE(block.attr("__exit__")(py::none(), py::none(), py::none()).cast<bool>());
  EXPECT_TRUE(d.design.undoNames().empty());
}

TEST(XactTransaction, ABlockOnAClosedDesignIsRefused) {
  ClassesOneDesign d;
  py::object block = py::cast(PyDesign{d.ref}).attr("transaction")("T");
  // The block was made while the design was open; entering it afterwards is refused.
  d.ref->design = nullptr;
  EXPECT_EQ(testing::classesOneRaised([&] { return block.attr("__enter__")(); }), "The design is closed.");
}

TEST(XactTransaction, ALeftBlockIsCancelledAtTheEndOfTheRun) {
  ClassesOneDesign d;
  auto run = xactRun(d.design, "t = d.transaction('Left')\nt.__enter__()\nd.author = 'x'\n");
  EXPECT_FALSE(run.ok);
  // The run fails although the script raised nothing, and the left block's edit is taken back.
  EXPECT_EQ(run.error, "The script left a transaction open.");
  EXPECT_EQ(d.design.author, "");
  EXPECT_FALSE(d.design.inTransaction());
  // The next run starts with no block open, so its edit records its own entry.
  EXPECT_TRUE(xactRun(d.design, "d.author = 'y'\n").ok);
  EXPECT_EQ(d.design.undoNames(), std::vector<std::string>{"Edit properties"});
}

TEST(XactTransaction, ABlockDroppedWithoutExitStillLetsTheNextOneSettle) {
  ClassesOneDesign d;
  auto run = xactRun(d.design,
                     "d.transaction('Dropped').__enter__()\nf = d.feature('Extrude1')\n"
                     "with d.transaction('T'):\n    d.roll_before(f)\n    d.roll_to_end()\n"
                     "print(d.needs_regeneration, d.undo_names)\n");
  EXPECT_FALSE(run.ok);
  EXPECT_EQ(run.error, "The script left a transaction open.");
  // Block 'T' settles and records its own entry even with 'Dropped' still entered, and
  // regeneration has happened by the time of the print.
  EXPECT_EQ(run.output, "False ['T']\n");
  EXPECT_FALSE(d.design.inTransaction());
  EXPECT_FALSE(d.design.needsRegen());
}

}  // namespace
}  // namespace torv::kest::script
