/*
 * Covers statements from source text to linked program: the messages for faulty ones, then the
 * node chains that IF, loops, functions, events, tables and integration produce. Compile and
 * ModelErrors refill the model behind Model(), so the checks after such a call look at that call's
 * result, and node pointers from an earlier call must not be used again. In the chains next is the
 * ordinary successor and alt the second way out of a branching node; DumpChain numbers the nodes
 * and shows these links, DumpPostfix prints a chain as a row of words.
 */
#include "lang/statements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_helpers.h"

namespace vimra::lang {
namespace {

using testing::Model;
using testing::FindName;
using testing::KindOf;

using testing::Compile;
using testing::ModelErrors;
using Errors = std::vector<std::string>;

// Elements count from 1. The name must belong to a declared table, since the pointer is used
// unchecked.
double Element(const char* table, int k) { return Model().tables[FindName(table)]->Element(k).ToDouble(); }

TEST(Statements, ErrorMessagesAndTheirPositions) {
  struct Case {
    const char* model;
    Errors errors;
  };
  const Case cases[] = {
      {"IF x > 0 THEN y := 1\nENDIF", {"2:1 Dette er ikke en tilladt sætning."}},
      {"x := 1 y := 2", {"1:7 \";\" mangler."}},
      {"x := 1 )", {"1:7 Fejl i udtryk , (hvilken ?)"}},
      {"FOR I := 1 TO 3 DO\nY := I", {"2:7 \"NEXT\" mangler."}},
      {"FOR I := 1 3 DO Y := I",
       {"1:11 Fejl i udtryk , (hvilken ?)", "1:24 \"TO\" forventet.", "1:24 Operand forventet.",
        "1:24 \"DO\" forventet.", "1:24 \"NEXT\" mangler."}},
      {"FOR I := 1 TO 3 THEN Y := I", {"1:17 \"DO\" forventet."}},
      {"WHILE x < 3\nx := x + 1\nENDWHILE", {"1:12 \"DO\" forventet."}},
      {"IF x DO y := 1", {"1:6 \"THEN\" forventet."}},
      {"IF x THEN\ny := 1", {"2:7 \"ENDIF\" mangler."}},
      {"REPEAT\nx := 1", {"2:7 \"UNTIL\" mangler.", "2:7 Operand forventet."}},
      {"WHILE x DO\nx := 1", {"2:7 \"ENDWHILE\" mangler."}},
      {"RETURN 1", {"1:1 \"RETURN\" kun tilladt i funktions-krop."}},
      {"FUNC F(A)\nY := A\nENDFUNC", {"2:7 \"RETURN\"-sætning mangler."}},
      {"FUNC F(A)\nRETURN A", {"2:9 \"ENDFUNC\" forventet."}},
      {"FUNC\nRETURN 1\nENDFUNC", {"1:5 Funktions-navn mangler."}},
      {"X := 1\nFUNC X\nRETURN 1\nENDFUNC", {"2:6 Navn allerede defineret."}},
      {"FUNC F\nFUNC G\nRETURN 1\nENDFUNC\nRETURN 2\nENDFUNC",
       {"2:1 Ulovligt med FUNC i en funktions-krop.", "5:1 \"RETURN\" kun tilladt i funktions-krop.",
        "6:1 Dette er ikke en tilladt sætning."}},
      {"FUNC F\nH1: X := 1\nRETURN 1\nENDFUNC", {"2:1 Ulovligt at definere hændelser i funktio"}},
      {"INTEGRATE := 4", {"1:14 Illegal integrationsmetode."}},
      {"INTEGRATE RK4", {"1:10 Forkert brug af \"INTEGRATE\"."}},
      {"T := ARRAY[N]", {"1:13 Kun konstant tabel-størrelse."}},
      {"T := ARRAY[0]", {"1:13 Tabel-størrelsen skal være >= 1."}},
      {"T := ARRAY[10920]", {"1:17 For stor tabel."}},
      {"T := ARRAY[2](1, 2, 3)", {"1:23 For mange tal i tabel."}},
      {"T := ARRAY[4](1, 2)", {"1:20 For få tal i tabel."}},
      {"T := ARRAY", {"1:11 Tabel-størrelse mangler."}},
      {"FOR T := ARRAY[2] TO 3 DO NULL", {"1:10 ARRAY ikke tilladt i FOR-sætning."}},
      {"DT := 1\nFOR X, V := EULER(V, A, T) TO 3 DO NULL",
       {"2:13 Integration ikke tilladt i FOR-sætning.", "2:28 Dette er ikke tilladt efter integration."}},
      {"X, V := 3", {"1:8 Integration forventet.", "1:8 Fejl i udtryk , (hvilken ?)"}},
      {"X := 1\nT := ARRAY[3]\nX := ARRAY[2]", {"3:6 Navn allerede erklæret som alm. variabel"}},
      {"T := ARRAY[3]\nDT := 1\nT, V := INTEGRATE(V, A, T)",
       {"3:2 \"[\" forventet.", "3:2 Operand forventet.", "3:2 \"]\" mangler.",
        "3:2 Dette er en tabel - ikke en alm. variabe", "3:25 Dette er en tabel - ikke en alm. variabe"}},
      {"H0", {"1:1 Kun hændelserne H1 til H9 findes."}},
      {"H0: X := 1", {"1:1 Kun hændelserne H1 til H9 findes."}},
      {"H1 : X := 0", {"1:4 Dette er ikke en tilladt sætning."}},
      // A decimal comma keeps its error, with the number as it is written
      // beside it; a comma that is no decimal comma gets no hint.
      {"G := 9,82", {"1:7 Fejl i udtryk , (hvilken ?)", "1:7 Brug punktum som decimaltegn: 9.82"}},
      {"X := 2 * 10,5 + 1\nY := 1", {"1:12 Fejl i udtryk , (hvilken ?)", "1:12 Brug punktum som decimaltegn: 10.5"}},
      {"G := 3,14159265358979", {"1:7 Fejl i udtryk , (hvilken ?)", "1:7 Brug punktum som decimaltegn."}},
      {"G := A1,5", {"1:8 Fejl i udtryk , (hvilken ?)"}},
      {"G := 1.5,3", {"1:9 Fejl i udtryk , (hvilken ?)"}},
      {"G := 9, 82", {"1:7 Fejl i udtryk , (hvilken ?)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelErrors(c.model), c.errors) << c.model;
}

TEST(Statements, AssignmentsOnOneLineFollowEachOther) {
  EXPECT_EQ(ModelErrors("x := 1; y := 2"), Errors{});
  // An assignment takes three nodes: the value, := and the target. The word end marks a node
  // without a successor.
  EXPECT_EQ(DumpChain(Model(), Model().roots.ModelProgram), "0 1\n1 :=\n2 X\n3 2\n4 :=\n5 Y end\n");
}

TEST(Statements, IfBranchesLeadToTheStatementAfterTheIf) {
  EXPECT_EQ(ModelErrors("IF c THEN\na := 1\nELSE\nb := 2\nENDIF\nd := 3"), Errors{});
  // The ELSE part follows IF through next, and the THEN part is reached through alt, here node 8.
  // Its last node jumps to node 5, where D := 3 begins.
  EXPECT_EQ(DumpChain(Model(), Model().roots.ModelProgram),
            "0 C\n1 IF alt=8\n2 2\n3 :=\n4 B\n5 3\n6 :=\n7 D end\n8 1\n9 :=\n10 A next=5\n");
  // Walk the two ways through the IF by hand: both end at D := 3.
  const StatementNode* test = Model().roots.ModelProgram->next;
  ASSERT_EQ(test->op, OpIf);
  const StatementNode* thenEnd = test->alt->next->next;
  const StatementNode* elseEnd = test->next->next->next;
  // The pointers themselves are compared: both branches must join in the same node, not in two
  // equal copies.
  EXPECT_EQ(thenEnd->next, elseEnd->next);
  EXPECT_EQ(DumpPostfix(Model(), elseEnd->next), "3 := D");
}

TEST(Statements, EmptyThenPartAndEmptyLoopBodyStillContinueAfterTheBlock) {
  EXPECT_EQ(ModelErrors("IF c THEN\nENDIF\nd := 3"), Errors{});
  const StatementNode* test = Model().roots.ModelProgram->next;
  ASSERT_EQ(test->op, OpIf);
  ASSERT_NE(test->alt, nullptr);
  // An empty THEN part still gets a null node, which gives alt something to point at and carries
  // the link to the statement after ENDIF.
  EXPECT_EQ(test->alt->op, OpNull);
  EXPECT_EQ(DumpPostfix(Model(), test->alt->next), "3 := D");
  EXPECT_EQ(DumpPostfix(Model(), test->next), "3 := D");

  EXPECT_EQ(ModelErrors("FOR I := 1 TO 3 DO\nNEXT\nd := 3"), Errors{});
  const StatementNode* loop = Model().roots.ModelProgram;
  while (loop->op != OpFor) loop = loop->next;
  ASSERT_NE(loop->alt, nullptr);
  EXPECT_EQ(loop->alt->op, OpNull);
  // The null node stands in for the loop body and leads back to the FOR, whose next is the way
  // out.
  EXPECT_EQ(loop->alt->next, loop);
  EXPECT_EQ(DumpPostfix(Model(), loop->next), "3 := D");
}

TEST(Statements, LoopsLinkBackToTheirStart) {
  EXPECT_EQ(ModelErrors("FOR I := 1 TO 5 STEP 2 DO Y := Y + I"), Errors{});
  // The body returns to node 5, the FOR itself, so the limit in node 3 and the step in node 4 are
  // passed once and not computed again for each round.
  EXPECT_EQ(DumpChain(Model(), Model().roots.ModelProgram),
            "0 1\n1 :=\n2 I\n3 5\n4 2\n5 FOR I alt=6 end\n6 Y\n7 I\n8 +\n9 :=\n10 Y next=5\n");

  EXPECT_EQ(ModelErrors("WHILE x < 3 DO\nx := x + 1\nENDWHILE"), Errors{});
  // A WHILE body returns to node 0 instead, because the condition has to be computed anew before
  // each test.
  EXPECT_EQ(DumpChain(Model(), Model().roots.ModelProgram), "0 X\n1 3\n2 <\n3 WHILE alt=4 end\n4 X\n5 1\n6 +\n7 :=\n8 X next=0\n");

  EXPECT_EQ(ModelErrors("REPEAT\nUNTIL x > 1"), Errors{});
  // UNTIL sits behind the body, so its alt leads back to the start and the chain's end is the way
  // out.
  EXPECT_EQ(DumpChain(Model(), Model().roots.ModelProgram), "0 X\n1 1\n2 >\n3 UNTIL alt=0 end\n");
}

TEST(Statements, IfWithoutElseInsideAWhileStaysInsideTheLoop) {
  EXPECT_EQ(ModelErrors("WHILE x < 3 DO\nIF x = 1 THEN y := 2\nx := x + 1\nENDWHILE"), Errors{});
  // The WHILE has no successor here, since nothing follows ENDWHILE; the search for the IF
  // therefore enters the loop body through alt.
  const StatementNode* test = Model().roots.ModelProgram;
  while (test->op != OpIf) test = test->next ? test->next : test->alt;
  const StatementNode* thenEnd = test->alt;
  while (thenEnd->op != OpVariable || thenEnd->name != FindName("Y")) thenEnd = thenEnd->next;
  EXPECT_EQ(thenEnd->next, test->next);
  // This chain runs on around the loop, so just its first 11 characters are compared: the
  // increment of X that follows the IF.
  EXPECT_EQ(DumpPostfix(Model(), test->next).substr(0, 11), "X 1 + := X ");
}

TEST(Statements, FunctionsAreCutOutOfTheMainChain) {
  EXPECT_EQ(ModelErrors("A := 1\nFUNC F(P)\nRETURN P\nENDFUNC F\nB := 2"), Errors{});
  // The target A must link straight to the value of B, or running the model would fall into the
  // function's body.
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "1 := A 2 := B");
}

TEST(Statements, SweepLoopIsAForWithoutNextAtTheEndOfValues) {
  // The open FOR is accepted at the end of the declarations, whereas in the model text a missing
  // NEXT is an error. The statements after it become the body, found through alt.
  const auto result = Compile("FOR K := 1 TO 3 DO\nX := K", "Y := X");
  EXPECT_EQ(result.valuesErrors, Errors{});
  ASSERT_NE(Model().roots.SweepLoop, nullptr);
  EXPECT_EQ(DumpNode(Model(), *Model().roots.SweepLoop), "FOR K");
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.SweepLoop->alt), "K := X");
  // The three lists must hold exactly one cell here, the one for the sweep loop.
  for (LoopSaveCell* list : {Model().roots.EventSaveLoops, Model().roots.ViewSaveLoops, Model().roots.HistoryEndLoops}) {
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->next, nullptr);
  }
}

TEST(Statements, EventsAreDefinedByTheRestOfTheLineAndCalledByName) {
  // H1 with a colon defines the event from the rest of its line, and H1 alone calls it. H2 has
  // nothing after its colon, so its chain stays null.
  EXPECT_EQ(ModelErrors("H1: X := 0; STOP\nH1\nH2:"), Errors{});
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.EventChains[1]), "0 := X STOP");
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "H1");
  EXPECT_EQ(Model().roots.EventChains[2], nullptr);
}

TEST(Statements, TableDeclarationsAndTheirContents) {
  EXPECT_EQ(Compile("T := ARRAY[3](1, -2, +3)\nU := ARRAY(4, 5)\nV := ARRAY[SIZE(U)]\nW := ARRAY(1, 2,3 ,4)",
                    "").valuesErrors,
            Errors{});
  EXPECT_EQ(Element("T", 1), 1);
  EXPECT_EQ(Element("T", 2), -2);
  EXPECT_EQ(Element("T", 3), 3);
  EXPECT_EQ(Model().tables[FindName("U")]->size, 2);
  EXPECT_EQ(Model().tables[FindName("V")]->size, 2);
  EXPECT_EQ(Element("W", 4), 4);
  // The largest size allowed; ARRAY[10920] is refused among the error cases above.
  EXPECT_EQ(Compile("T := ARRAY[10919]", "").valuesErrors, Errors{});
  EXPECT_EQ(Compile("T := ARRAY()", "Y := SIZE(T)").valuesErrors, Errors{});
  EXPECT_EQ(Model().tables[FindName("T")]->size, 0);

  // The numbers are read again from the text: a comment between them is
  // passed over there too.
  EXPECT_EQ(Compile("T := ARRAY(1, // one\n2, // two // still two\n3)", "").valuesErrors, Errors{});
  EXPECT_EQ(Model().tables[FindName("T")]->size, 3);
  EXPECT_EQ(Element("T", 1), 1);
  EXPECT_EQ(Element("T", 2), 2);
  EXPECT_EQ(Element("T", 3), 3);
}

TEST(Statements, RangesAndCoefficientTables) {
  EXPECT_EQ(ModelErrors("X := 5 [0 .. 10]\nY := 5 [..10]"), Errors{});
  // The bounds are compiled into the program as values in front of RANGE. The lower bound left out
  // for Y is filled in with -8.5e+37.
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "5 := X 0 10 RANGE X 5 := Y -8.5e+37 10 RANGE Y");
  ASSERT_NE(Model().roots.RangeList, nullptr);
  // New cells go to the front of the list, so Y, declared last, comes first. The copy keeps that
  // order in cells of its own.
  EXPECT_EQ(Model().roots.RangeList->variable, FindName("Y"));
  EXPECT_EQ(Model().roots.RangeList->lo.ToBytes(), (std::array<std::uint8_t, 6>{0xFE, 0x67, 0x3C, 0x9E, 0xC9, 0xFF}));
  EXPECT_EQ(Model().roots.RangeList->hi.ToBytes(), (std::array<std::uint8_t, 6>{0xFE, 0x67, 0x3C, 0x9E, 0xC9, 0x7F}));
  ASSERT_NE(Model().roots.RangeListCopy, nullptr);
  EXPECT_NE(Model().roots.RangeListCopy, Model().roots.RangeList);
  EXPECT_EQ(Model().roots.RangeListCopy->next->variable, FindName("X"));

  EXPECT_EQ(Compile("TX := ARRAY(1, 2, 3)\nTY := ARRAY(2, 4, 6)\nC := COEFF(TX, TY, 2)", "").valuesErrors, Errors{});
  const std::uint8_t c = FindName("C");
  EXPECT_EQ(KindOf(c), TableName);
  // Room for the coefficients is set aside at compile time, but the size stays 0; computing them
  // is a step in the declarations' program.
  EXPECT_EQ(Model().tables[c]->size, 0);
  EXPECT_EQ(Model().tables[c]->room, 4);
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ValuesProgram), "2 COEFF(TX,TY) := C");
}

TEST(Statements, IntegrationStatementsAndMethods) {
  EXPECT_EQ(Compile("DT := 0.1", "INTEGRATE := RK4\nX, V := INTEGRATE(V, -X, T)").modelErrors, Errors{});
  // Targets and expressions are paired by position: X gets V, and V gets -X. The last argument, T,
  // is the variable integrated over, and DT supplies the step.
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "METHOD RK4 INTEGRATE T DT [X: V] [V: X NEG]");
  EXPECT_EQ(Compile("DT := 0.1", "X, V, W := RK2(V, W, 1, T)").modelErrors, Errors{});
  int cells = 0;
  for (IntegrationCell* cell = Model().roots.IntegrationCells; cell; cell = cell->next) ++cells;
  // Three targets need at least three cells; the exact number is left open.
  EXPECT_GE(cells, 3);
}

TEST(Statements, NamesRunOutAtTheThirtySixthInEitherText) {
  std::string values;
  for (int i = 1; i <= 35; ++i) values += "A" + std::to_string(i) + " := 1\n";
  // A target is compiled after its value, so the message stands at the token
  // that follows the 36th name.
  const auto result = Compile(values + "B := 1\nC := 2", "A1 := 2\nD := 3\nE := 4");
  EXPECT_EQ(result.valuesErrors, Errors{"37:1 Ikke plads til flere variable."});
  EXPECT_EQ(result.modelErrors, Errors{"3:1 Ikke plads til flere variable."});
  // D found no place, so the program breaks off after := without a target.
  EXPECT_EQ(DumpPostfix(Model(), Model().roots.ModelProgram), "2 := A1 3 :=");
}

TEST(Statements, ParametersShareTheNameTable) {
  std::string values;
  // 33 variables plus P and Q fill the 35 places, which shows that the function name F takes none.
  // R is one too many and is reported where it stands, in column 14.
  for (int i = 1; i <= 33; ++i) values += "A" + std::to_string(i) + " := 1\n";
  EXPECT_EQ(Compile(values + "FUNC F(P, Q)\nRETURN P + Q\nENDFUNC", "").valuesErrors, Errors{});
  EXPECT_EQ(Compile(values + "FUNC F(P, Q, R)\nRETURN P\nENDFUNC", "").valuesErrors,
            Errors{"34:14 Ikke plads til flere variable."});
  // A parameter of an earlier function is a global name in a later one.
  EXPECT_EQ(Compile("FUNC F(A, B)\nRETURN A\nENDFUNC\nFUNC G(X)\nRETURN B\nENDFUNC", "").valuesErrors, Errors{});
  EXPECT_EQ(DumpPostfix(Model(), Model().functions.entries[2].entry), "NULL B RETURN 1");
  // Index 1 shows that the parameters A and B of F left no entries behind; this B is the first
  // global name.
  EXPECT_EQ(FindName("B"), 1);
}

TEST(Statements, NamesFoundWhateverTheirCase) {
  // The source text is UTF-8, while the table holds code page 865, so the lookups below use the
  // bytes for æ and Æ.
  Compile("æble := 1", "");
  EXPECT_EQ(FindName("\x91" "ble"), 1);
  EXPECT_EQ(FindName("\x92" "BLE"), 1);
}

TEST(Statements, RepeatedCompilationLeavesTheHeapWhereItWas) {
  const std::string values = "M := 2\nDT := 0.01\nTAB := ARRAY[5](1, 2, 3, 4, 5)\nH1: X := 0";
  // The last line is faulty, so memory taken for error messages is covered as well as that for the
  // program.
  const std::string model = "IF X > 1 THEN\nY := 1\nELSE\nY := 2\nENDIF\nX, V := RK4(V, -X / M, T)\nz := )";
  Compile(values, model);
  // Measured after one compilation, so that what a compiled model occupies is part of the baseline
  // and just growth from repetition shows.
  const std::size_t used = platform::HeapUsed(Model().arena);
  for (int i = 0; i < 10000; ++i) Compile(values, model);
  EXPECT_EQ(platform::HeapUsed(Model().arena), used);
}

}  // namespace
}  // namespace vimra::lang
