/*
 * Gives each region without area a colour taken from its surroundings, and regroups a region list
 * by colour. Slivers have to be added before the borders are reported, since Border keeps only
 * pairs that contain a known sliver. Settle then unites touching slivers, looks at the colours
 * around each group and recolours its members.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/regions_without_area.h"

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"

void RegionsWithoutArea::Add(TSortedRegData* region) {
  if (fIndex.count(region)) return;
  fIndex.emplace(region, fRegions.size());
  fGroups.push_back(Group{fRegions.size()});
  fRegions.push_back(region);
}

void RegionsWithoutArea::Border(TSortedRegData* a, TSortedRegData* b) {
  if (a == b) return;
  const bool inA = fIndex.count(a) != 0, inB = fIndex.count(b) != 0;
  if (inA || inB) fBorders.emplace_back(a, b);
}

std::size_t RegionsWithoutArea::Root(std::size_t i) {
  while (fGroups[i].parent != i) {
    // Halves the path on the way up by pointing each visited entry at its grandparent, which keeps
    // later lookups short.
    fGroups[i].parent = fGroups[fGroups[i].parent].parent;
    i = fGroups[i].parent;
  }
  return i;
}

void RegionsWithoutArea::See(std::size_t group, TSortedRegData* neighbour, TPlnrColorMethods* colors) {
  Group& g = fGroups[group];
  // A null neighbour counts as clear.
  void* colour = neighbour ? neighbour->color : colors->fClearColor;
  if (!g.seen) {
    g.colour = colour;
    g.seen = true;
  } else if (colour != g.colour && !colors->Equivalent(colour, g.colour)) {
    g.mixed = true;
  }
}

long RegionsWithoutArea::Settle(TPlnrColorMethods* colors) {
  // All unions come before the first See, because See records colours on the group's root; a later
  // union could leave them on an entry that is no longer a root.
  for (const auto& [a, b] : fBorders) {
    auto ia = fIndex.find(a), ib = fIndex.find(b);
    if (ia != fIndex.end() && ib != fIndex.end()) fGroups[Root(ia->second)].parent = Root(ib->second);
  }
  for (const auto& [a, b] : fBorders) {
    auto ia = fIndex.find(a), ib = fIndex.find(b);
    if (ia != fIndex.end() && ib == fIndex.end()) See(Root(ia->second), b, colors);
    if (ib != fIndex.end() && ia == fIndex.end()) See(Root(ib->second), a, colors);
  }
  long joined = 0;
  for (std::size_t i = 0; i < fRegions.size(); ++i) {
    const Group& g = fGroups[Root(i)];
    // Two touching slivers that both border only red turn red and count as 2. If one of them also
    // borders blue, the group is mixed and both turn clear.
    const bool surrounded = g.seen && !g.mixed && !colors->IsClear(g.colour);
    TSortedRegData* region = fRegions[i];
    colors->DeleteColor(region->color);
    region->color = colors->Copy(surrounded ? g.colour : colors->fClearColor);
    if (surrounded) ++joined;
  }
  return joined;
}

void ListEqualColoursTogether(TCommRegMethods* regions, TPlnrColorMethods* colors) {
  std::vector<TSortedRegData*> clear;
  std::vector<std::vector<TSortedRegData*>> groups;
  std::unordered_map<void*, std::size_t> groupOf;
  long count = 0;
  for (TSortedRegData* r = regions->Regions(); r; r = r->Next(), ++count) {
    if (colors->IsClear(r->color)) {
      clear.push_back(r);
      continue;
    }
    // Maps a colour pointer to an index, which stays valid when the vector of groups grows.
    auto [it, added] = groupOf.emplace(r->color, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(r);
  }
  TSortedRegData* head = nullptr;
  TSortedRegData* tail = nullptr;
  auto append = [&](TSortedRegData* r) {
    r->next = nullptr;
    if (tail) tail->next = r;
    else head = r;
    tail = r;
  };
  for (TSortedRegData* r : clear) append(r);
  for (const auto& group : groups)
    for (TSortedRegData* r : group) append(r);
  regions->SetRegions(head, count);
  // Clears the computed flag as well, without which ComputeZNums would return at once. The list A,
  // clear, B, A becomes clear, A, A, B with numbers 0, 1, 1, 2.
  regions->ZeroZNums();
  regions->ComputeZNums();
}
