#include "query/shortenable_lists.h"

#include <cstring>

#include "cJSON.h"
#include "query/query_platform.h"

namespace {

struct Offers {
  bool open = false;
  ShortenableList* lists = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

Offers TheOffers;

ShortenableList* NewOffer() {
  Offers& offers = TheOffers;
  if (!offers.open) return nullptr;
  if (offers.count == offers.capacity) {
    size_t capacity = offers.capacity ? offers.capacity * 2 : 16;
    auto* grown = static_cast<ShortenableList*>(query_platform::malloc(capacity * sizeof(ShortenableList)));
    if (grown == nullptr) return nullptr;
    if (offers.count != 0) memcpy(grown, offers.lists, offers.count * sizeof(ShortenableList));
    query_platform::free(offers.lists);
    offers.lists = grown;
    offers.capacity = capacity;
  }
  return &offers.lists[offers.count];
}

ShortenableList* Offer(cJSON* list, cJSON* count, const char* what) {
  if (list == nullptr || what == nullptr) return nullptr;
  ShortenableList* offer = NewOffer();
  if (offer == nullptr) return nullptr;
  *offer = ShortenableList{list, count, {}, nullptr, 0};
  size_t length = strlen(what);
  memcpy(offer->what, what, length < kListWhatSize ? length : kListWhatSize - 1);
  ++TheOffers.count;
  return offer;
}

bool Contains(const cJSON* subtree, const cJSON* item) {
  for (const cJSON* child = subtree->child; child != nullptr; child = child->next)
    if (child == item || Contains(child, item)) return true;
  return false;
}

}  // namespace

void BeginListOffers() {
  EndListOffers();
  TheOffers.open = true;
}

void EndListOffers() {
  for (size_t i = 0; i < TheOffers.count; ++i) query_platform::free(TheOffers.lists[i].weights);
  query_platform::free(TheOffers.lists);
  TheOffers = Offers();
}

bool OfferList(cJSON* list, cJSON* count, const char* what) {
  return Offer(list, count, what) != nullptr;
}

ListItemWeight* OfferWeightedList(cJSON* list, cJSON* count, const char* what, size_t items) {
  if (!TheOffers.open || items == 0) return nullptr;
  auto* weights = static_cast<ListItemWeight*>(query_platform::malloc(items * sizeof(ListItemWeight)));
  if (weights == nullptr) return nullptr;
  ShortenableList* offer = Offer(list, count, what);
  if (offer == nullptr) {
    query_platform::free(weights);
    return nullptr;
  }
  memset(weights, 0, items * sizeof(ListItemWeight));
  offer->weights = weights;
  offer->weightCount = items;
  return weights;
}

void WithdrawListsIn(const cJSON* subtree) {
  if (subtree == nullptr) return;
  size_t kept = 0;
  for (size_t i = 0; i < TheOffers.count; ++i) {
    ShortenableList& offer = TheOffers.lists[i];
    if (offer.list == subtree || Contains(subtree, offer.list)) {
      query_platform::free(offer.weights);
      continue;
    }
    TheOffers.lists[kept++] = offer;
  }
  TheOffers.count = kept;
}

ShortenableList* OfferedLists() { return TheOffers.lists; }

size_t OfferedListCount() { return TheOffers.count; }
