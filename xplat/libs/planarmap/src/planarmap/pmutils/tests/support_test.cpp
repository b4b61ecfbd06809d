/*
 * Exercises the support routines: raising and asserting, class ids, linked lists, integer
 * logarithms and overlapping block copies. The list tests keep their nodes in a vector, chain them
 * with Link, run an operation on the chain and flatten the result with Read into pairs of key and
 * tag. The tag tells nodes with equal keys apart, so the order among ties can be checked. The
 * vector owns the nodes, so it must outlive each list made from it and must not grow once linked.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/linked_list.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_utils.h"

namespace {

TEST(SSException, RaisedTextIsMessageOrDefault) {
  struct Case {
    int type;
    const char* message;
    const char* text;
  };
  const Case cases[] = {
      {0, nullptr, "assertion failure"},       {1, nullptr, "out of memory"},
      {2, nullptr, "user error"},              {3, nullptr, "user aborted"},
      {4, nullptr, "unimplemented code reached"}, {7, nullptr, "unknown exception type"},
      {4, "Single edge event", "Single edge event"},
  };
  // A null message selects the default text of the type. Type 7 gets the catch-all text, yet
  // Type() must still report 7; a given message replaces the default, as the second case for type
  // 4 shows.
  for (const Case& c : cases) {
    try {
      SSRaiseError(SSExpectionType(c.type), c.message);
      FAIL() << "no exception";
    } catch (const CSSException& e) {
      EXPECT_EQ(int(e.Type()), c.type);
      EXPECT_STREQ(e.Text(), c.text);
    }
  }
}

TEST(SSException, LongMessageIsCutTo119Characters) {
  std::string longText(300, 'x');
  CSSException e(kSSUserError, longText.c_str());
  EXPECT_EQ(std::strlen(e.Text()), 119u);
}

TEST(SSException, AssertRaisesOnlyOnZero) {
  EXPECT_NO_THROW(SSAssert(1, "anything"));
  // A condition with only the top bit set must pass; a test for a positive signed value would
  // reject it.
  EXPECT_NO_THROW(SSAssert(0x80000000u, nullptr));
  try {
    SSAssert(0, "a note that is not carried");
    FAIL();
  } catch (const CSSException& e) {
    EXPECT_EQ(e.Type(), kSSAssertionFailure);
    EXPECT_STREQ(e.Text(), "assertion failure");
  }
}

TEST(ClassIdentity, SubclassIsDivisibility) {
  // An id descends from another when it is a multiple of it: 6 % 2 is 0, but 6 % 5 is 1.
  // Concatenation multiplies, so 2 and 3 give 6, a subclass of both. 0x10000 * 0x10000 is 2^32,
  // which must raise because it would wrap to 0 in 32 bits.
  EXPECT_TRUE(IsSubclass(6, 2));
  EXPECT_FALSE(IsSubclass(6, 5));
  EXPECT_EQ(ClassIDConcat(2, 3), 6u);
  EXPECT_THROW(ClassIDConcat(0x10000, 0x10000), CSSException);

  const unsigned base = NewClassID(1);
  const unsigned derived = NewClassID(base);
  const unsigned other = NewClassID(base);
  EXPECT_TRUE(IsSubclass(derived, base));
  EXPECT_TRUE(IsSubclass(other, base));
  EXPECT_FALSE(IsSubclass(derived, other));
  EXPECT_FALSE(IsSubclass(base, derived));
}

struct Node : TLinkedList {
  int key;
  int tag;
};

// The subtraction needs keys whose difference fits in an int, as the small ones here do.
int CompareKeys(TLinkedList* a, TLinkedList* b, void*) {
  return static_cast<Node*>(a)->key - static_cast<Node*>(b)->key;
}

int SelectEven(TLinkedList* item, void*) { return static_cast<Node*>(item)->key % 2 == 0; }

// Overwrites whatever links the nodes had, so a vector can be linked again after an operation has
// rearranged it. An empty vector gives a null list.
TLinkedList* Link(std::vector<Node>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  return nodes.empty() ? nullptr : &nodes[0];
}

std::vector<std::pair<int, int>> Read(TLinkedList* list) {
  std::vector<std::pair<int, int>> out;
  for (; list; list = list->next) out.push_back({static_cast<Node*>(list)->key, static_cast<Node*>(list)->tag});
  return out;
}

TEST(LinkedList, SortIsStable) {
  std::vector<Node> nodes = {{{}, 3, 0}, {{}, 1, 1}, {{}, 2, 0}, {{}, 1, 2}};
  TLinkedList* sorted = Link(nodes)->SortList(CompareKeys, nullptr);
  EXPECT_EQ(Read(sorted), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 0}, {3, 0}}));
}

TEST(LinkedList, SortManyKeepsOrderOfEquals) {
  std::vector<Node> nodes(1000);
  // 7919 leaves 2 modulo 13, so the keys run 0, 2, 4 up to 12, then 1, 3 and so on, repeating
  // every 13 nodes. Each key thus occurs 76 or 77 times, and the tag records the starting
  // position.
  for (int i = 0; i < 1000; ++i) nodes[i] = {{}, (i * 7919) % 13, i};
  TLinkedList* sorted = Link(nodes)->SortList(CompareKeys, nullptr);
  auto out = Read(sorted);
  ASSERT_EQ(out.size(), 1000u);
  for (size_t i = 1; i < out.size(); ++i) {
    ASSERT_LE(out[i - 1].first, out[i].first);
    if (out[i - 1].first == out[i].first) {
      ASSERT_LT(out[i - 1].second, out[i].second);
    }
  }
}

TEST(LinkedList, MergePutsTiesFromSecondListFirst) {
  std::vector<Node> a = {{{}, 1, 0}, {{}, 3, 0}};
  std::vector<Node> b = {{{}, 1, 1}, {{}, 2, 1}};
  // Both lists begin with key 1, and the node tagged 1, from the second list, must come out first.
  // A stable merge therefore has to pass the earlier run as the second argument.
  TLinkedList* merged = MergeLists(Link(a), Link(b), CompareKeys, nullptr);
  EXPECT_EQ(Read(merged), (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {2, 1}, {3, 0}}));
  std::vector<Node> c = {{{}, 5, 0}};
  EXPECT_EQ(MergeLists(nullptr, Link(c), CompareKeys, nullptr), &c[0]);
  EXPECT_EQ(MergeLists(Link(c), nullptr, CompareKeys, nullptr), &c[0]);
}

TEST(LinkedList, SeparateSelectedKeepsBothOrders) {
  std::vector<Node> nodes = {{{}, 1, 0}, {{}, 2, 0}, {{}, 3, 0}, {{}, 4, 0}};
  TLinkedList* head = nullptr;
  TLinkedList* tail = nullptr;
  TLinkedList* rest = SeparateSelectedItems(Link(nodes), SelectEven, nullptr, head, tail);
  EXPECT_EQ(Read(rest), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}}));
  EXPECT_EQ(Read(head), (std::vector<std::pair<int, int>>{{2, 0}, {4, 0}}));
  EXPECT_EQ(tail, &nodes[3]);

  std::vector<Node> odd = {{{}, 1, 0}};
  // head and tail still point at the previous selection here, so the call must reset both to null
  // when nothing is selected.
  rest = SeparateSelectedItems(Link(odd), SelectEven, nullptr, head, tail);
  EXPECT_EQ(rest, &odd[0]);
  EXPECT_EQ(head, nullptr);
  EXPECT_EQ(tail, nullptr);
}

TEST(SSUtils, IntegerLogarithms) {
  using namespace SSUtils;
  EXPECT_EQ(FloorLog2(1), 0);
  EXPECT_EQ(FloorLog2(2), 1);
  EXPECT_EQ(FloorLog2(3), 1);
  EXPECT_EQ(FloorLog2(1 << 30), 30);
  EXPECT_EQ(FloorLog2(0x7FFFFFFF), 30);
  // Zero and negative input has no logarithm: the floor version answers -1, while the ceiling
  // version below answers 0.
  EXPECT_EQ(FloorLog2(0), -1);
  EXPECT_EQ(FloorLog2(-8), -1);
  EXPECT_EQ(CeilLog2(5), 3);
  EXPECT_EQ(CeilLog2(4), 2);
  EXPECT_EQ(CeilLog2(1), 0);
  EXPECT_EQ(CeilLog2(-3), 0);
  EXPECT_EQ(CeilLog2(0x7FFFFFFF), 31);
  EXPECT_EQ(CeilLog2Uns(0xFFFFFFFFu), 32);
  EXPECT_EQ(CeilLog2Uns(0x80000000u), 31);
  EXPECT_EQ(Max(1, 7, 3), 7);
  EXPECT_EQ(Max(-1, -7, -3), -1);
  // Around every power of two: just below, at and just above it.
  for (int k = 1; k < 32; ++k) {
    const unsigned power = 1u << k;
    // For k = 3 the values 7, 8 and 9 must give 3, 3 and 4. k = 1 is the exception, since power -
    // 1 is then 1, whose logarithm is 0.
    EXPECT_EQ(CeilLog2Uns(power - 1), k == 1 ? 0 : k) << k;
    EXPECT_EQ(CeilLog2Uns(power), k) << k;
    EXPECT_EQ(CeilLog2Uns(power + 1), k + 1) << k;
    // 2^31 does not fit in a positive int, so the signed function is checked only up to k = 30.
    if (k < 31) {
      EXPECT_EQ(FloorLog2(int(power) - 1), k - 1) << k;
      EXPECT_EQ(FloorLog2(int(power)), k) << k;
      EXPECT_EQ(FloorLog2(int(power) + 1), k) << k;
    }
  }
}

TEST(SSUtils, BlockCopyHandlesOverlap) {
  uint32_t words[6] = {1, 2, 3, 4, 5, 6};
  // The arguments are destination start, destination end and source. The destination begins one
  // word above the source, so copying from the front would spread the first 1 over the whole
  // range.
  SSUtils::BlockCopy(words + 1, words + 5, words);  // backward copy
  EXPECT_EQ(std::vector<uint32_t>(words, words + 6), (std::vector<uint32_t>{1, 1, 2, 3, 4, 6}));
  uint32_t more[6] = {1, 2, 3, 4, 5, 6};
  SSUtils::BlockCopy(more, more + 4, more + 2);  // forward copy
  EXPECT_EQ(std::vector<uint32_t>(more, more + 6), (std::vector<uint32_t>{3, 4, 5, 6, 5, 6}));
}

}  // namespace
