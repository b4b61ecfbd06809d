#pragma once

// A node of a singly linked list: its first word is the next node; lists end with null. The planar
// map sorts and partitions such lists in place.
struct TLinkedList {
  TLinkedList* next;

  using CompareProc = int (*)(TLinkedList* a, TLinkedList* b, void* context);
  using SelectProc = int (*)(TLinkedList* item, void* context);

  // Stable bottom-up merge sort of the list starting at this node; returns the new head.
  TLinkedList* SortList(CompareProc compare, void* context);
};

// Merges two sorted lists; on ties the element of b comes first.
TLinkedList* MergeLists(TLinkedList* a, TLinkedList* b, TLinkedList::CompareProc compare, void* context);

// Moves the selected nodes, in order, to a second list and returns the head of what remains.
TLinkedList* SeparateSelectedItems(TLinkedList* list, TLinkedList::SelectProc select, void* context,
                                   TLinkedList*& selectedHead, TLinkedList*& selectedTail);
