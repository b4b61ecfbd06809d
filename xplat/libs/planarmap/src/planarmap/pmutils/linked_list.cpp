/*
 * Merges, sorts and partitions linked lists by relinking their nodes, with no allocation. SortList
 * builds on MergeLists and depends on its tie rule for stability, so the argument order in both of
 * its calls matters.
 */
#include "xplat/libs/planarmap/src/planarmap/pmutils/linked_list.h"

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

TLinkedList* MergeLists(TLinkedList* a, TLinkedList* b, TLinkedList::CompareProc compare, void* context) {
  if (!a) return b;
  if (!b) return a;
  TLinkedList head{nullptr};
  TLinkedList* tail = &head;
  while (a && b) {
    if (compare(a, b, context) < 0) {
      tail->next = a;
      a = a->next;
    } else {
      tail->next = b;
      b = b->next;
    }
    tail = tail->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

TLinkedList* TLinkedList::SortList(CompareProc compare, void* context) {
  constexpr int kBins = 30;
  // bins[i] holds a sorted run of 2^i nodes; lower bins hold later nodes, so merging a lower run as
  // the first argument keeps equal nodes in their original order.
  TLinkedList* bins[kBins] = {};
  TLinkedList* item = this;
  while (item) {
    TLinkedList* carry = item;
    item = item->next;
    carry->next = nullptr;
    int i = 0;
    // The bins work like a binary counter: with bins 0 and 1 full, the fourth node merges into a
    // run of 2, then of 4, and lands in bins[2].
    for (; bins[i]; ++i) {
      carry = MergeLists(carry, bins[i], compare, context);
      bins[i] = nullptr;
      SSAssert(i + 1 < kBins, "list too long to sort");
    }
    bins[i] = carry;
  }
  TLinkedList* result = nullptr;
  for (int i = 0; i < kBins; ++i) {
    // Higher bins hold earlier nodes, so the result so far goes first and loses ties to them.
    if (bins[i]) result = MergeLists(result, bins[i], compare, context);
  }
  return result;
}

TLinkedList* SeparateSelectedItems(TLinkedList* list, TLinkedList::SelectProc select, void* context,
                                   TLinkedList*& selectedHead, TLinkedList*& selectedTail) {
  TLinkedList kept{nullptr};
  TLinkedList* keptTail = &kept;
  selectedHead = nullptr;
  selectedTail = nullptr;
  while (list) {
    TLinkedList* item = list;
    list = list->next;
    // Cutting the link here keeps both output lists null-terminated after every step, including
    // when the last node goes to the other list.
    item->next = nullptr;
    if (select(item, context)) {
      if (selectedTail) selectedTail->next = item;
      else selectedHead = item;
      selectedTail = item;
    } else {
      keptTail->next = item;
      keptTail = item;
    }
  }
  return kept.next;
}
