#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

class TPlnrColorMethods;
struct TSortedRegData;

// Regions whose boundary loops enclose nothing (slivers between coinciding edges). Slivers that
// touch each other form one group; a group whose other neighbours all have one colour takes that
// colour, so that it can be joined with them into one region; any other group is recoloured clear.
class RegionsWithoutArea {
 public:
  void Add(TSortedRegData* region);
  bool Empty() const { return fRegions.empty(); }
  // a and b meet along an edge of the map.
  void Border(TSortedRegData* a, TSortedRegData* b);
  // Recolours every sliver; returns how many took the colour of their surroundings.
  long Settle(TPlnrColorMethods* colors);
  const std::vector<TSortedRegData*>& Regions() const { return fRegions; }

 private:
  struct Group {
    std::size_t parent;
    void* colour = nullptr;  // the one colour seen around the group
    bool seen = false;
    bool mixed = false;
  };

  std::size_t Root(std::size_t i);
  void See(std::size_t group, TSortedRegData* neighbour, TPlnrColorMethods* colors);

  std::vector<TSortedRegData*> fRegions;
  std::unordered_map<TSortedRegData*, std::size_t> fIndex;
  std::vector<Group> fGroups;
  std::vector<std::pair<TSortedRegData*, TSortedRegData*>> fBorders;
};

class TCommRegMethods;

// Reorders a map's region list so that the clear regions lead and regions of one colour follow
// each other, and numbers them afresh: neighbours of one colour then share a z-number, and a merge
// with a clear map joins them.
void ListEqualColoursTogether(TCommRegMethods* regions, TPlnrColorMethods* colors);
