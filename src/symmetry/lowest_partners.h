// The lowest partners of all atom images under one operation at once. Where the agreement windows
// are wide, answering image by image costs a wide tree search each; instead the atoms are taken in
// ascending number and each claims every still-unanswered image of its type that agrees with it,
// found in a tree over the images. Answers are exactly those of PartnerIndex::firstPartner.
#pragma once

#include <cstdint>
#include <vector>

#include "symmetry/partner_search.h"

namespace corvin {

// The image of x under the map of an operation as registration computes it (m as stored in symops).
inline void imageUnder(const double* m, const double* x, double* to) {
  for (int j = 0; j < 3; ++j) to[j] = m[3 * j] * x[0] + m[3 * j + 1] * x[1] + m[3 * j + 2] * x[2];
}

// Working memory of the one pass, kept by the caller between the operations of one list so that
// it is allocated once rather than per operation.
struct LowestPartnerScratch {
  struct Item {
    double xyz[3];
    int image;
    bool open;  // not answered yet
  };
  struct Node {
    double lo[3], hi[3];  // bounds of the open images
    int remaining;        // open images below the node; exact while every ancestor has some
    int begin, end;       // range in items
    int left, right;      // children, -1 for a leaf
  };
  std::vector<std::uint64_t> codes, codesTo;
  std::vector<int> order, orderTo, wide, found, atoms, counts;
  double windowScale = 0.0, cell = 0.0;  // of the index the list was made for
  std::vector<Item> items;
  std::vector<Node> nodes;
};

namespace lowest_partners {

// The list of images for the one pass, cleared and with room for n, when the pass may pay for
// these atoms and this map (the index's windows reach wider than its cells); null otherwise.
std::vector<int>* listFor(const PartnerIndex& index, const double* m, int n, LowestPartnerScratch& scratch);
// Whether an image is one for the one pass: finite, within bounds, its window wider than a cell.
bool isWide(const LowestPartnerScratch& scratch, const double* to);
// Answers the listed images (their atoms' numbers) in one pass when enough of the n images are
// listed, else one by one through the index.
void answerListed(const PartnerIndex& index, int n, const int* types, const double* xyz, const double* m,
                  LowestPartnerScratch& scratch, int* out, int stride);

}  // namespace lowest_partners

// For every atom i: out[stride * i] = 1 + the lowest atom of types[i] agreeing with the image of
// atom i under m (that is index.firstPartner of the image), or 0. proven(i, image) gives a partner
// known without a query, or -1; index() gives the partner index for these atoms, called only when
// some image needs a query. scratch may be NULL.
template <typename Index, typename Proven>
void lowestPartnersUnder(Index&& index, Proven&& proven, int n, const int* types, const double* xyz, const double* m,
                         int* out, int stride, LowestPartnerScratch* scratch) {
  int i = 0;
  double to[3];
  for (; i < n; ++i) {  // up to the first image that needs a query
    imageUnder(m, xyz + 3 * i, to);
    const int known = proven(i, static_cast<const double*>(to));
    if (known < 0) break;
    out[stride * i] = known + 1;
  }
  if (i == n) return;
  const PartnerIndex& partners = index();
  std::vector<int>* listed = scratch != nullptr ? lowest_partners::listFor(partners, m, n, *scratch) : nullptr;
  if (listed == nullptr) {  // image by image
    for (; i < n; ++i) {
      imageUnder(m, xyz + 3 * i, to);
      const int known = proven(i, static_cast<const double*>(to));
      out[stride * i] = (known >= 0 ? known : partners.firstPartner(to, types[i])) + 1;
    }
    return;
  }
  for (; i < n; ++i) {
    imageUnder(m, xyz + 3 * i, to);
    const int known = proven(i, static_cast<const double*>(to));
    if (known >= 0) {
      out[stride * i] = known + 1;
    } else if (lowest_partners::isWide(*scratch, to)) {
      listed->push_back(i);  // never grows beyond the room made for n
    } else {
      out[stride * i] = partners.firstPartner(to, types[i]) + 1;
    }
  }
  if (!listed->empty()) lowest_partners::answerListed(partners, n, types, xyz, m, *scratch, out, stride);
}

// The lowest 0-based atom of imageTypes[j] agreeing with image j under tol (agreesUnder(image, atom,
// tol)), or -1, for every j < count, in one pass over the atoms. Returns false and leaves out
// unspecified when it cannot answer that way: a coordinate of an atom or image not finite or beyond
// 1e150, tol outside [0, 1), or no memory; the caller then asks image by image.
bool lowestPartnersInOnePass(int n, const int* types, const double* xyz, int count, const int* imageTypes,
                             const double* images, double tol, int* out);

}  // namespace corvin
