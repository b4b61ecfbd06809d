#pragma once
// Edit scripts between two sequences: Myers' O(ND) difference with the linear-space
// middle-snake refinement (E. Myers, "An O(ND) Difference Algorithm and Its Variations", 1986).
//
// recursive_difference reports the common runs ("snakes") in order to a generator, which turns
// them into runs of elements found on both sides, only in a, or only in b.

#include <cstdlib>
#include <iterator>
#include <new>

namespace base {

// Finds the middle snake of a[0, n) and b[0, m), both non-empty. Writes the snake's start (x, y)
// and end (u, v) and returns the edit distance. vf and vb hold at least 2 * ceil((n + m) / 2) + 1
// integers each.
template <class ItA, class ItB>
int difference_middle(ItA a, int n, ItB b, int m, int* vf, int* vb, int& x, int& y, int& u, int& v) {
    const int max = (n + m + 1) / 2;
    const int delta = n - m;
    const bool odd = (delta & 1) != 0;
    // Diagonal k is stored at k + max. The reverse search runs on the mirrored sequences, where
    // forward diagonal k is reverse diagonal delta - k and x' = n - x.
    int* const f = vf + max;
    int* const r = vb + max;
    f[1] = 0;
    r[1] = 0;
    for (int d = 0; d <= max; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int xs = (k == -d || (k != d && f[k - 1] < f[k + 1])) ? f[k + 1] : f[k - 1] + 1;
            int ys = xs - k;
            int xe = xs, ye = ys;
            while (xe < n && ye < m && a[xe] == b[ye]) {
                ++xe;
                ++ye;
            }
            f[k] = xe;
            const int kr = delta - k;
            if (odd && kr >= -(d - 1) && kr <= d - 1 && f[k] + r[kr] >= n) {
                x = xs;
                y = ys;
                u = xe;
                v = ye;
                return 2 * d - 1;
            }
        }
        for (int k = -d; k <= d; k += 2) {
            int xs = (k == -d || (k != d && r[k - 1] < r[k + 1])) ? r[k + 1] : r[k - 1] + 1;
            int ys = xs - k;
            int xe = xs, ye = ys;
            while (xe < n && ye < m && a[n - 1 - xe] == b[m - 1 - ye]) {
                ++xe;
                ++ye;
            }
            r[k] = xe;
            const int kf = delta - k;
            if (!odd && kf >= -d && kf <= d && f[kf] + r[k] >= n) {
                x = n - xe;
                y = m - ye;
                u = n - xs;
                v = m - ys;
                return 2 * d;
            }
        }
    }
    // Not reached: the searches always meet by d = ceil((n + m) / 2).
    x = u = n;
    y = v = m;
    return n + m;
}

namespace detail {
struct FreeOnExit {
    void* p;
    ~FreeOnExit() { std::free(p); }
};
}  // namespace detail

// Reports the common runs of [a0, a1) and [b0, b1) in order to gen(aFirst, aLast, bFirst, bLast).
// At depth 0 the work vectors are allocated (std::bad_alloc when that fails); deeper levels
// reuse them.
template <class ItA, class ItB, class Generator>
void recursive_difference(int depth, ItA a0, ItA a1, ItB b0, ItB b1, int* vf, int* vb, Generator& gen) {
    ItA pa = a0;
    ItB pb = b0;
    while (pa != a1 && pb != b1 && *pa == *pb) {
        ++pa;
        ++pb;
    }
    if (pa != a0) gen(a0, pa, b0, pb);

    ItA sa = a1;
    ItB sb = b1;
    while (sa != pa && sb != pb && *std::prev(sa) == *std::prev(sb)) {
        --sa;
        --sb;
    }

    if (pa != sa && pb != sb) {
        const int n = int(sa - pa), m = int(sb - pb);
        detail::FreeOnExit ownedF{nullptr}, ownedB{nullptr};
        if (depth == 0) {
            const std::size_t count = 2 * std::size_t((n + m + 1) / 2) + 1;
            ownedF.p = std::malloc(count * sizeof(int));
            ownedB.p = std::malloc(count * sizeof(int));
            if (!ownedF.p || !ownedB.p) throw std::bad_alloc();
            vf = static_cast<int*>(ownedF.p);
            vb = static_cast<int*>(ownedB.p);
        }
        int x, y, u, v;
        const int d = difference_middle(pa, n, pb, m, vf, vb, x, y, u, v);
        if (d < n + m) {
            recursive_difference(depth + 1, pa, pa + x, pb, pb + y, vf, vb, gen);
            if (x < u) gen(pa + x, pa + u, pb + y, pb + v);
            recursive_difference(depth + 1, pa + u, sa, pb + v, sb, vf, vb, gen);
        }
    }

    if (sa != a1) gen(sa, a1, sb, b1);
}

// Turns the common runs of a difference into a script of runs: both, only in a, only in b.
// Within each gap the elements only in a come before those only in b, and no two `both` runs
// are adjacent.
template <class ItA, class ItB = ItA>
class EditScriptGenerator {
public:
    virtual ~EditScriptGenerator() = default;

    void generate(ItA aFirst, ItA aLast, ItB bFirst, ItB bLast) {
        pendingStart_ = pendingEnd_ = aFirst;
        a_ = aFirst;
        aEnd_ = aLast;
        b_ = bFirst;
        bEnd_ = bLast;
        recursive_difference(0, aFirst, aLast, bFirst, bLast, static_cast<int*>(nullptr), static_cast<int*>(nullptr),
                             *this);
        finish();
    }

    // One common run a[i, i2) = b[j, j2).
    void operator()(ItA i, ItA i2, ItB j, ItB j2) {
        if (i == a_ && j == b_) {
            pendingEnd_ = i2;
            a_ = i2;
            b_ = j2;
            return;
        }
        if (pendingStart_ != pendingEnd_) both(pendingStart_, pendingEnd_);
        if (a_ != i) onlya(a_, i);
        if (b_ != j) onlyb(b_, j);
        pendingStart_ = i;
        pendingEnd_ = i2;
        a_ = i2;
        b_ = j2;
    }

    void finish() {
        if (pendingStart_ != pendingEnd_) both(pendingStart_, pendingEnd_);
        if (a_ != aEnd_) onlya(a_, aEnd_);
        if (b_ != bEnd_) onlyb(b_, bEnd_);
        pendingStart_ = pendingEnd_ = a_ = aEnd_;
        b_ = bEnd_;
    }

protected:
    virtual void onlya(ItA first, ItA last) = 0;
    virtual void onlyb(ItB first, ItB last) = 0;
    virtual void both(ItA first, ItA last) = 0;

private:
    ItA pendingStart_{}, pendingEnd_{}, a_{}, aEnd_{};
    ItB b_{}, bEnd_{};
};

}  // namespace base
