/*
 * Splits primer pairs into multiplex pools so that pairs whose primers form strong end dimers, or
 * whose products overlap on the target, do not share a pool. ComputePoolInteractions scores every
 * primer against the primers of every other pair in parallel and keeps, for each couple of pairs,
 * its worst primer couple; it then adds overlaps between products already placed by
 * PlacePairProducts. PartitionPools and RepairPools turn these couples into a graph of conflicts
 * (a score at or above the cutoff, or an overlap) and of lesser badness. They seed an assignment
 * greedily and improve it by simulated annealing within pool size bounds. FindPools chains the
 * interaction step with one of the two, and PoolConflicts, PoolBadness, PoolWorstInteractions and
 * AddPoolDimerEnergies report on a finished assignment.
 */
#include "design/pools.h"

#include "core/end_dimer_score.h"
#include "core/errors.h"
#include "core/parallel.h"
#include "core/thermo_fold.h"
#include "matching/primer_match.h"
#include "matching/virtual_pcr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <thread>
#include <tuple>

namespace kelvora {

namespace {

// A positive count is used as given; otherwise the hardware count is used, raised to 1 when the
// library reports 0 for unknown.
int hardwareThreads(int threads) {
    return threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// end is one past the last base, so start 100 and end 250 print as 100-249, prefixed with the
// record when it has a name.
std::string productText(const PoolProduct& p) {
    return (p.record.empty() ? std::string() : p.record + ":") + std::to_string(p.start) + "-" +
           std::to_string(p.end - 1);
}

// The best score a first primer gives with the primers of each other pair.
struct RowEntry {
    int pair;   // the other pair
    int score;  // best score with this first primer
    int second; // primer number giving it (lowest on ties)
};

// Finds the couples of pairs whose products overlap on one record, by a sweep over all products
// sorted by record and then start. It merges them into couples, which must already be sorted by
// (a, b) with a < b and hold one entry per couple.
void addOverlaps(const std::vector<PoolPair>& pairs, std::vector<PairInteraction>& couples) {
    struct Placed {
        const PoolProduct* product;
        int pair;
    };
    std::vector<Placed> all;
    for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
        for (const auto& prod : pairs[static_cast<std::size_t>(p)].products)
            all.push_back({&prod, p});
    std::sort(all.begin(), all.end(), [](const Placed& x, const Placed& y) {
        return std::tie(x.product->record, x.product->start, x.product->end, x.pair) <
               std::tie(y.product->record, y.product->start, y.product->end, y.pair);
    });
    std::map<std::pair<int, int>, std::string> found; // first overlap of each couple, in position order
    // active holds earlier products that may still reach the current one. Starts only grow within
    // a record, so a product ending at or before the current start can overlap no later product
    // and is dropped for good.
    std::vector<std::size_t> active;
    for (std::size_t k = 0; k < all.size(); ++k) {
        const PoolProduct& cur = *all[k].product;
        std::erase_if(active, [&](std::size_t i) {
            return all[i].product->record != cur.record || all[i].product->end <= cur.start;
        });
        for (const std::size_t i : active) {
            // Two products of the same pair never make a couple.
            if (all[i].pair == all[k].pair) continue;
            const auto key = std::minmax(all[i].pair, all[k].pair);
            // try_emplace keeps the text of the first overlap met in sweep order, the leftmost
            // one.
            found.try_emplace(key, productText(*all[i].product) + " and " + productText(cur));
        }
        active.push_back(k);
    }
    if (found.empty()) return;
    // Merge of two sorted sequences. An overlap-only couple is inserted in (a, b) order with just
    // the overlap fields set, and a couple that already has a score gets the flag and text. Each
    // couple thus still appears once, which Graph relies on when it sums degrees.
    std::vector<PairInteraction> merged;
    merged.reserve(couples.size() + found.size());
    auto it = found.begin();
    for (auto& c : couples) {
        for (; it != found.end() && it->first < std::make_pair(c.a, c.b); ++it) {
            PairInteraction o;
            o.a = it->first.first;
            o.b = it->first.second;
            o.overlap = true;
            o.overlapText = it->second;
            merged.push_back(std::move(o));
        }
        if (it != found.end() && it->first == std::make_pair(c.a, c.b)) {
            c.overlap = true;
            c.overlapText = it->second;
            ++it;
        }
        merged.push_back(std::move(c));
    }
    for (; it != found.end(); ++it) {
        PairInteraction o;
        o.a = it->first.first;
        o.b = it->first.second;
        o.overlap = true;
        o.overlapText = it->second;
        merged.push_back(std::move(o));
    }
    couples = std::move(merged);
}

} // namespace

PoolInteractions ComputePoolInteractions(const std::vector<PoolPair>& pairs, const ScoringTables& tables,
                                         const QualityParameters& quality, RunControl* control, int threads) {
    PoolInteractions out;
    // Primers are numbered pair by pair, forward ones before reverse ones; pairOfPrimer maps each
    // number back to its pair, and the first and second fields of couples use these numbers.
    for (int p = 0; p < static_cast<int>(pairs.size()); ++p) {
        for (const auto& f : pairs[static_cast<std::size_t>(p)].forward) {
            out.primers.push_back(f);
            out.pairOfPrimer.push_back(p);
        }
        for (const auto& r : pairs[static_cast<std::size_t>(p)].reverse) {
            out.primers.push_back(r);
            out.pairOfPrimer.push_back(p);
        }
    }
    const int n = static_cast<int>(out.primers.size());
    const int pairCount = static_cast<int>(pairs.size());
    // Each primer is prepared once, and the n by n scoring below reuses the preparations.
    std::vector<PreparedDimerPrimer> prepared(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        prepared[static_cast<std::size_t>(i)] =
            PrepareDimerPrimer(out.primers[static_cast<std::size_t>(i)].sequence, quality);

    std::vector<std::vector<RowEntry>> rows(static_cast<std::size_t>(n));
    std::atomic<int> done{0};
    // There are never more workers than primers. Call i writes only rows[i], so the rows need no
    // lock.
    const int workers = std::min(hardwareThreads(threads), std::max(1, n));
    out.complete = ForEachIndex(
        n, workers,
        [&](int i) {
            const int own = out.pairOfPrimer[static_cast<std::size_t>(i)];
            // With primer i as first, best[b] is its highest score with any primer of pair b, and
            // bestSecond[b] is the primer giving it. j ascends and the test is a strict >, so ties
            // keep the lowest j.
            std::vector<int> best(static_cast<std::size_t>(pairCount), 0),
                bestSecond(static_cast<std::size_t>(pairCount), -1);
            for (int j = 0; j < n; ++j) {
                const int other = out.pairOfPrimer[static_cast<std::size_t>(j)];
                // Primers of one pair are never scored against each other.
                if (other == own) continue;
                const int s = EndDimerScore(prepared[static_cast<std::size_t>(i)],
                                            prepared[static_cast<std::size_t>(j)], tables, quality);
                if (s > best[static_cast<std::size_t>(other)]) {
                    best[static_cast<std::size_t>(other)] = s;
                    bestSecond[static_cast<std::size_t>(other)] = j;
                }
            }
            auto& row = rows[static_cast<std::size_t>(i)];
            // Only positive scores become entries, so a couple of pairs with no positive score in
            // either order gets no dimer candidate.
            for (int b = 0; b < pairCount; ++b)
                if (best[static_cast<std::size_t>(b)] > 0)
                    row.push_back(
                        {b, best[static_cast<std::size_t>(b)], bestSecond[static_cast<std::size_t>(b)]});
            row.shrink_to_fit();
            // Progress counts finished rows, since rows finish in any order: the 50th of 200 sets
            // 25.
            const int d = done.fetch_add(1) + 1;
            if (control) control->setProgress(static_cast<int>(100LL * d / std::max(1, n)));
        },
        [&] { return control && control->cancelled(); });
    // Each primer is scored against every primer outside its own pair. Ten primers in pairs of two
    // give 10 times 8 = 80 scored couples.
    for (int i = 0; i < n; ++i)
        out.primerCouplesScored +=
            static_cast<std::size_t>(n) -
            static_cast<std::size_t>(
                pairs[static_cast<std::size_t>(out.pairOfPrimer[static_cast<std::size_t>(i)])]
                    .forward.size() +
                pairs[static_cast<std::size_t>(out.pairOfPrimer[static_cast<std::size_t>(i)])]
                    .reverse.size());

    // Pair couples: the best primer couple of both orders (lowest primer
    // numbers on ties, so the choice never depends on the threads).
    struct Candidate {
        int a, b, score, first, second;
    };
    std::vector<Candidate> all;
    // A score is taken for each order of two primers, i first or j first, so both orders of a
    // couple of pairs produce candidates here.
    for (int i = 0; i < n; ++i) {
        const int own = out.pairOfPrimer[static_cast<std::size_t>(i)];
        for (const auto& e : rows[static_cast<std::size_t>(i)])
            all.push_back({std::min(own, e.pair), std::max(own, e.pair), e.score, i, e.second});
        // Swapping with an empty vector frees the row's memory once it has been copied into all.
        std::vector<RowEntry>().swap(rows[static_cast<std::size_t>(i)]);
    }
    // Sorted by couple, then by score descending (x and y trade places for score), then by lowest
    // first and second primer numbers. The first entry of each couple is therefore its worst
    // primer couple, and it is chosen the same way whatever the thread count.
    std::sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) {
        return std::tie(x.a, x.b, y.score, x.first, x.second) <
               std::tie(y.a, y.b, x.score, y.first, y.second);
    });
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (k > 0 && all[k].a == all[k - 1].a && all[k].b == all[k - 1].b) continue;
        PairInteraction c;
        c.a = all[k].a;
        c.b = all[k].b;
        c.score = all[k].score;
        c.first = all[k].first;
        c.second = all[k].second;
        out.couples.push_back(std::move(c));
    }
    // Overlaps come last because they may add couples that have no dimer entry.
    addOverlaps(pairs, out.couples);
    return out;
}

// Bounds are the floor and ceiling of the mean, widened by a tenth of the floor and by at least 1.
// 25 pairs in 4 pools give a mean of 6 to 7 and slack 1, so bounds 5 to 8; 100 pairs in 4 give 23
// to 27. The low bound stays at least 1 when pairs are not fewer than pools, and a pool count of 0
// or less gives 0 to all pairs.
PoolSizeBounds PoolSizes(int pairCount, int poolCount) {
    if (poolCount <= 0) return {0, pairCount};
    const int floorMean = pairCount / poolCount;
    const int ceilMean = (pairCount + poolCount - 1) / poolCount;
    const int slack = std::max(1, floorMean / 10);
    return {std::max(pairCount >= poolCount ? 1 : 0, floorMean - slack), ceilMean + slack};
}

namespace {

// A dimer counts as a conflict only when the couple names a first primer (first >= 0); an overlap
// always counts.
bool isConflict(const PairInteraction& c, int cutoff) {
    return c.overlap || (c.score >= cutoff && c.first >= 0);
}

// One side of a couple in the graph. A conflicting couple carries no badness, so a conflict is
// never also counted as badness.
struct Edge {
    int other;
    int conflict; // 1 when the couple conflicts
    int bad;      // the score when it does not
};

struct Graph {
    int n = 0;
    std::vector<std::vector<Edge>> adjacent; // sorted by other
    std::vector<int> conflictDegree;
    std::vector<long long> badSum;

    // Couples that neither conflict nor have a nonzero score are left out, so adjacency lists hold
    // only couples that change a score. Each couple is stored on both of its pairs, and each list
    // is sorted for edge().
    Graph(int pairCount, const PoolInteractions& interactions, int cutoff)
        : n(pairCount), adjacent(static_cast<std::size_t>(pairCount)),
          conflictDegree(static_cast<std::size_t>(pairCount), 0),
          badSum(static_cast<std::size_t>(pairCount), 0) {
        for (const auto& c : interactions.couples) {
            const int conflict = isConflict(c, cutoff) ? 1 : 0;
            const int bad = conflict ? 0 : c.score;
            if (!conflict && bad == 0) continue;
            adjacent[static_cast<std::size_t>(c.a)].push_back({c.b, conflict, bad});
            adjacent[static_cast<std::size_t>(c.b)].push_back({c.a, conflict, bad});
            conflictDegree[static_cast<std::size_t>(c.a)] += conflict;
            conflictDegree[static_cast<std::size_t>(c.b)] += conflict;
            badSum[static_cast<std::size_t>(c.a)] += bad;
            badSum[static_cast<std::size_t>(c.b)] += bad;
        }
        for (auto& list : adjacent)
            std::sort(list.begin(), list.end(),
                      [](const Edge& x, const Edge& y) { return x.other < y.other; });
    }
    // Binary search for the couple of p and r; nullptr means no stored edge, which counts as
    // neither conflict nor badness.
    const Edge* edge(int p, int r) const {
        const auto& list = adjacent[static_cast<std::size_t>(p)];
        const auto it =
            std::lower_bound(list.begin(), list.end(), r, [](const Edge& e, int v) { return e.other < v; });
        return it != list.end() && it->other == r ? &*it : nullptr;
    }
};

// Lexicographic quality of an assignment: conflicts, then pairs moved (repair),
// then badness.
struct Score {
    long long conflicts = 0, moved = 0, badness = 0;
    bool operator<(const Score& o) const {
        return std::tie(conflicts, moved, badness) < std::tie(o.conflicts, o.moved, o.badness);
    }
};

// A random number generator whose sequence is fixed by the seed on every
// platform (the standard distributions are not).
class Random {
  public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}
    // Reduces the engine's raw output by modulo. That output is fixed by the standard for a given
    // seed, unlike the library distributions.
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }
    // The top 53 bits times 2 to the power -53 give a double in [0, 1).
    double unit() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }

  private:
    std::mt19937_64 engine_;
};

// Holds one assignment with counts updated at every step, so a move or swap is scored from a few
// table entries instead of a walk over the graph. cTo_ and bTo_, indexed by pair times pools plus
// pool, give the conflicts and badness each pair has with the current members of each pool.
// members_ and slot_ list each pool's pairs and each pair's index in its list. start sets all of
// them and must come before anneal, returnHome or the accessors.
class Annealer {
  public:
    static constexpr long long kConflictWeight = 200; // above any single badness (scores are at most 100)
    // A pair away from home costs less than a conflict, so removing one conflict justifies a move.
    // Lowering badness alone makes such a move free of risk only when it saves at least 150.
    static constexpr long long kMoveWeight = 150;

    Annealer(const Graph& g, int pools, PoolSizeBounds bounds, std::vector<int> home)
        : g_(g), pools_(pools), bounds_(bounds), home_(std::move(home)),
          cTo_(static_cast<std::size_t>(g.n) * static_cast<std::size_t>(pools), 0),
          bTo_(static_cast<std::size_t>(g.n) * static_cast<std::size_t>(pools), 0),
          members_(static_cast<std::size_t>(pools)), slot_(static_cast<std::size_t>(g.n), 0) {}

    // Rebuilds every count from scratch. Each couple inside a pool is added to the score once,
    // when its higher-numbered pair is visited, and the starting assignment becomes the best so
    // far.
    void start(const std::vector<int>& assignment) {
        pool_ = assignment;
        std::fill(cTo_.begin(), cTo_.end(), 0);
        std::fill(bTo_.begin(), bTo_.end(), 0);
        for (auto& m : members_)
            m.clear();
        score_ = {};
        for (int p = 0; p < g_.n; ++p) {
            const int q = pool_[static_cast<std::size_t>(p)];
            slot_[static_cast<std::size_t>(p)] =
                static_cast<int>(members_[static_cast<std::size_t>(q)].size());
            members_[static_cast<std::size_t>(q)].push_back(p);
            if (isMoved(p, q)) ++score_.moved;
            for (const Edge& e : g_.adjacent[static_cast<std::size_t>(p)]) {
                at(cTo_, e.other, q) += e.conflict;
                at(bTo_, e.other, q) += e.bad;
                if (e.other < p && pool_[static_cast<std::size_t>(e.other)] == q) {
                    score_.conflicts += e.conflict;
                    score_.badness += e.bad;
                }
            }
        }
        best_ = pool_;
        bestScore_ = score_;
    }

    // Simulated annealing: single moves and swaps, the temperature falling
    // geometrically from t0 to t1 over the iterations.
    void anneal(long iterations, std::uint64_t seed, RunControl* control, int progressFrom, int progressTo) {
        // With one pool or one pair there is nothing to move.
        if (pools_ < 2 || g_.n < 2) return;
        Random rng(seed);
        const double t0 = 60, t1 = 0.3;
        // t is multiplied by cool at every iteration, so it reaches t1 after the last one. With
        // 100000 iterations, cool is (0.3/60) to the power 1/100000, about 0.999947.
        const double cool = std::pow(t1 / t0, 1.0 / static_cast<double>(std::max(1L, iterations)));
        double t = t0;
        for (long it = 0; it < iterations; ++it, t *= cool) {
            // Cancellation and progress are checked only every 4096 iterations, which keeps the
            // loop cheap.
            if ((it & 4095) == 0 && control) {
                if (control->cancelled()) return;
                control->setProgress(progressFrom + static_cast<int>((progressTo - progressFrom) * it /
                                                                     std::max(1L, iterations)));
            }
            // A best with all three parts at zero cannot improve, so the run ends early.
            if (bestScore_.conflicts == 0 && bestScore_.moved == 0 && bestScore_.badness == 0) return;
            const int p = static_cast<int>(rng.below(static_cast<std::uint64_t>(g_.n)));
            const int a = pool_[static_cast<std::size_t>(p)];
            // b is drawn among the pools - 1 others and then shifted past a, so it is uniform over
            // the other pools and never equals a.
            int b = static_cast<int>(rng.below(static_cast<std::uint64_t>(pools_ - 1)));
            if (b >= a) ++b;
            // A move must keep both pools within the bounds. When it cannot, or the coin says
            // swap, a swap is tried; a swap keeps every size but needs b to have a member, so an
            // empty b is filled by a move whenever one is allowed.
            const bool canMove = size(a) - 1 >= bounds_.low && size(b) + 1 <= bounds_.high;
            if (canMove && (rng.unit() < 0.5 || size(b) == 0)) {
                const Score d = moveDelta(p, a, b);
                if (accept(d, t, rng)) apply(p, a, b);
            } else if (size(b) > 0) {
                const auto& mb = members_[static_cast<std::size_t>(b)];
                const int r = mb[static_cast<std::size_t>(rng.below(mb.size()))];
                const Score d = swapDelta(p, a, r, b);
                if (accept(d, t, rng)) {
                    // The second apply runs on counts already updated for p's move, and the two
                    // deltas add up to swapDelta.
                    apply(p, a, b);
                    apply(r, b, a);
                }
            }
            // The whole assignment is copied on each strict improvement.
            if (score_ < bestScore_) {
                bestScore_ = score_;
                best_ = pool_;
            }
        }
    }

    // Repair: moved pairs go back home wherever that adds no conflict.
    void returnHome() {
        // Starts from the best annealed assignment, not from the last one.
        start(best_);
        for (bool changed = true; changed;) {
            changed = false;
            for (int p = 0; p < g_.n; ++p) {
                const int h = home_[static_cast<std::size_t>(p)];
                const int a = pool_[static_cast<std::size_t>(p)];
                if (h < 0 || h == a) continue;
                if (size(a) - 1 >= bounds_.low && size(h) + 1 <= bounds_.high) {
                    // A return is taken even when it raises badness, as long as it adds no
                    // conflict. The outer loop repeats because one return can free room for
                    // another.
                    if (moveDelta(p, a, h).conflicts <= 0) {
                        apply(p, a, h);
                        changed = true;
                    }
                }
            }
        }
        // The result is kept when strictly better, or when it has no more conflicts and fewer
        // moved pairs, even at higher badness.
        if (score_ < bestScore_ ||
            (score_.conflicts <= bestScore_.conflicts && score_.moved < bestScore_.moved)) {
            bestScore_ = score_;
            best_ = pool_;
        }
    }

    const std::vector<int>& best() const { return best_; }
    const Score& bestScore() const { return bestScore_; }

  private:
    // Flat index: pair p times the pool count, plus pool q.
    template <class T> T& at(std::vector<T>& v, int p, int q) {
        return v[static_cast<std::size_t>(p) * static_cast<std::size_t>(pools_) +
                 static_cast<std::size_t>(q)];
    }
    int size(int q) const { return static_cast<int>(members_[static_cast<std::size_t>(q)].size()); }
    bool isMoved(int p, int q) const {
        // Without homes, as in a fresh partition, no pair ever counts as moved.
        const int h = home_.empty() ? -1 : home_[static_cast<std::size_t>(p)];
        return h >= 0 && h != q;
    }
    // Change in each score part when p alone goes from a to b. p has no edge to itself, so its own
    // place in a adds nothing to cTo_(p, a).
    Score moveDelta(int p, int a, int b) {
        return {at(cTo_, p, b) - at(cTo_, p, a), static_cast<long long>(isMoved(p, b)) - isMoved(p, a),
                at(bTo_, p, b) - at(bTo_, p, a)};
    }
    // cTo_(p, b) counts p's edge to r although r leaves b, and cTo_(r, a) counts the same edge
    // although p leaves a. The p-r couple is therefore taken off twice, and the same holds for
    // badness.
    Score swapDelta(int p, int a, int r, int b) {
        const Edge* e = g_.edge(p, r);
        const long long c = e ? e->conflict : 0, bad = e ? e->bad : 0;
        return {at(cTo_, p, b) - at(cTo_, p, a) + at(cTo_, r, a) - at(cTo_, r, b) - 2 * c,
                static_cast<long long>(isMoved(p, b)) - isMoved(p, a) + isMoved(r, a) - isMoved(r, b),
                at(bTo_, p, b) - at(bTo_, p, a) + at(bTo_, r, a) - at(bTo_, r, b) - 2 * bad};
    }
    // Metropolis rule on the weighted change: a step that does not worsen the score is always
    // taken, and a worse one with probability exp(-e/t). One added conflict gives e = 200,
    // accepted with about 0.036 at t = 60 and almost never at t = 0.3.
    static bool accept(const Score& d, double t, Random& rng) {
        const double e =
            static_cast<double>(kConflictWeight * d.conflicts + kMoveWeight * d.moved + d.badness);
        if (e <= 0) return true;
        return rng.unit() < std::exp(-e / t);
    }
    // The score takes the move delta before the counts change, then p's share in every neighbour's
    // counts shifts from pool a to b.
    void apply(int p, int a, int b) {
        const Score d = moveDelta(p, a, b);
        score_.conflicts += d.conflicts;
        score_.moved += d.moved;
        score_.badness += d.badness;
        for (const Edge& e : g_.adjacent[static_cast<std::size_t>(p)]) {
            at(cTo_, e.other, a) -= e.conflict;
            at(bTo_, e.other, a) -= e.bad;
            at(cTo_, e.other, b) += e.conflict;
            at(bTo_, e.other, b) += e.bad;
        }
        auto& ma = members_[static_cast<std::size_t>(a)];
        // Constant-time removal from a's list: the last member takes p's slot, and its slot_ entry
        // is updated.
        const int s = slot_[static_cast<std::size_t>(p)];
        ma[static_cast<std::size_t>(s)] = ma.back();
        slot_[static_cast<std::size_t>(ma[static_cast<std::size_t>(s)])] = s;
        ma.pop_back();
        auto& mb = members_[static_cast<std::size_t>(b)];
        slot_[static_cast<std::size_t>(p)] = static_cast<int>(mb.size());
        mb.push_back(p);
        pool_[static_cast<std::size_t>(p)] = b;
    }

    const Graph& g_;
    int pools_;
    PoolSizeBounds bounds_;
    std::vector<int> home_;
    std::vector<int> pool_, best_;
    std::vector<long long> cTo_, bTo_;
    std::vector<std::vector<int>> members_;
    std::vector<int> slot_;
    Score score_, bestScore_;
};

// Places the pairs of order (those with pool -1 in assignment) one by one in
// the pool where they add the fewest conflicts, then the least badness, then
// the smallest pool; pools below the lower bound are filled first when the
// pairs left are just enough for them.
void greedyPlace(const Graph& g, int pools, PoolSizeBounds bounds, const std::vector<int>& order,
                 std::vector<int>& assignment) {
    std::vector<int> sizes(static_cast<std::size_t>(pools), 0);
    for (const int q : assignment)
        if (q >= 0) ++sizes[static_cast<std::size_t>(q)];
    std::vector<long long> c(static_cast<std::size_t>(pools)), b(static_cast<std::size_t>(pools));
    long long left = static_cast<long long>(order.size());
    for (const int p : order) {
        std::fill(c.begin(), c.end(), 0);
        std::fill(b.begin(), b.end(), 0);
        for (const Edge& e : g.adjacent[static_cast<std::size_t>(p)]) {
            const int q = assignment[static_cast<std::size_t>(e.other)];
            if (q < 0) continue;
            c[static_cast<std::size_t>(q)] += e.conflict;
            b[static_cast<std::size_t>(q)] += e.bad;
        }
        // deficit is how many pairs the pools below the low bound still lack. When the pairs left,
        // p included, are no more than that, only those pools may take p: low 5, sizes 5, 3 and 4
        // with 3 pairs left give deficit 3, so the first pool is skipped.
        long long deficit = 0;
        for (const int s : sizes)
            deficit += std::max(0, bounds.low - s);
        const bool onlyShort = left <= deficit;
        int chosen = -1;
        for (int q = 0; q < pools; ++q) {
            const int s = sizes[static_cast<std::size_t>(q)];
            if (onlyShort ? s >= bounds.low : s >= bounds.high) continue;
            // Ties on conflicts, badness and size go to the lowest pool number.
            if (chosen < 0 ||
                std::tie(c[static_cast<std::size_t>(q)], b[static_cast<std::size_t>(q)],
                         sizes[static_cast<std::size_t>(q)]) <
                    std::tie(c[static_cast<std::size_t>(chosen)], b[static_cast<std::size_t>(chosen)],
                             sizes[static_cast<std::size_t>(chosen)]))
                chosen = q;
        }
        if (chosen < 0) // no room within the bounds (repair of a full set): the smallest pool
            chosen = static_cast<int>(std::min_element(sizes.begin(), sizes.end()) - sizes.begin());
        assignment[static_cast<std::size_t>(p)] = chosen;
        ++sizes[static_cast<std::size_t>(chosen)];
        --left;
    }
}

// 2000 iterations per pair, held between 100000 and 2000000: 30 pairs get 100000, 500 pairs get
// 1000000.
long annealIterations(int pairs) {
    return std::clamp(2000L * pairs, 100000L, 2000000L);
}

std::vector<int> byConflictDegree(const Graph& g) {
    std::vector<int> order(static_cast<std::size_t>(g.n));
    std::iota(order.begin(), order.end(), 0);
    // Most conflicts first, then most badness. The stable sort keeps pair order on ties, so the
    // order depends only on the interactions.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return std::tie(g.conflictDegree[static_cast<std::size_t>(y)],
                        g.badSum[static_cast<std::size_t>(y)]) <
               std::tie(g.conflictDegree[static_cast<std::size_t>(x)], g.badSum[static_cast<std::size_t>(x)]);
    });
    return order;
}

// A clique of conflicting pairs found greedily: no partition into fewer pools
// can be free of conflicts.
int conflictCliqueSize(const Graph& g) {
    std::vector<int> clique;
    // Pairs are tried in conflict-degree order; the first always joins, and each later one joins
    // only if it conflicts with every member so far.
    for (const int p : byConflictDegree(g)) {
        bool all = true;
        for (const int q : clique) {
            const Edge* e = g.edge(p, q);
            if (!e || !e->conflict) {
                all = false;
                break;
            }
        }
        if (all) clique.push_back(p);
    }
    return static_cast<int>(clique.size());
}

void checkOptions(int pairCount, const PoolOptions& options) {
    if (options.cutoff < kPoolCutoffMin || options.cutoff > kPoolCutoffMax)
        throw InputError("The cut-off " + std::to_string(options.cutoff) + " is out of range (" +
                         std::to_string(kPoolCutoffMin) + " to " + std::to_string(kPoolCutoffMax) + ").");
    // 0 passes these checks: PartitionPools reads it as a request to choose the count, and
    // RepairPools refuses it.
    if (options.pools < 0) throw InputError("The number of pools cannot be negative.");
    if (options.pools > pairCount)
        throw InputError("The number of pools (" + std::to_string(options.pools) +
                         ") is larger than the number of pairs (" + std::to_string(pairCount) + ").");
}

std::string primerName(const PoolInteractions& in, int i) {
    return in.primers[static_cast<std::size_t>(i)].name;
}

void finish(PoolResult& r, const std::vector<PoolPair>& pairs, const PoolInteractions& interactions,
            const Graph& g, int cutoff) {
    r.conflicts = PoolConflicts(interactions, r.poolOf, cutoff);
    r.badness = PoolBadness(interactions, r.poolOf, cutoff);
    // Proposed redesigns: the pair in most of the conflicts left (then most
    // conflicting overall), until none is left.
    std::vector<std::pair<int, int>> left;
    // The list built here is a greedy cover of the conflicts left, so every remaining conflict has
    // at least one listed pair. Ties on both counts go to the lowest pair number.
    for (const auto& c : r.conflicts)
        left.push_back({c.a, c.b});
    while (!left.empty()) {
        std::vector<int> count(pairs.size(), 0);
        for (const auto& [a, b] : left) {
            ++count[static_cast<std::size_t>(a)];
            ++count[static_cast<std::size_t>(b)];
        }
        int pick = -1;
        for (int p = 0; p < static_cast<int>(pairs.size()); ++p)
            if (count[static_cast<std::size_t>(p)] > 0 &&
                (pick < 0 ||
                 std::tie(count[static_cast<std::size_t>(p)], g.conflictDegree[static_cast<std::size_t>(p)]) >
                     std::tie(count[static_cast<std::size_t>(pick)],
                              g.conflictDegree[static_cast<std::size_t>(pick)])))
                pick = p;
        r.redesign.push_back(pick);
        std::erase_if(left,
                      [&](const std::pair<int, int>& e) { return e.first == pick || e.second == pick; });
    }
}

} // namespace

PoolResult PartitionPools(const std::vector<PoolPair>& pairs, const PoolInteractions& interactions,
                          const PoolOptions& options, RunControl* control) {
    const int n = static_cast<int>(pairs.size());
    checkOptions(n, options);
    PoolResult result;
    // With no pairs, a default result is returned before any graph is built.
    if (n == 0) return result;
    const Graph g(n, interactions, options.cutoff);
    const std::vector<int> order = byConflictDegree(g);

    // One full attempt at a given count: a greedy start in conflict-degree order, then annealing
    // without homes. It returns the best assignment found and its score.
    auto runWith = [&](int pools, int progressFrom, int progressTo) {
        const PoolSizeBounds bounds = PoolSizes(n, pools);
        std::vector<int> assignment(static_cast<std::size_t>(n), -1);
        greedyPlace(g, pools, bounds, order, assignment);
        Annealer annealer(g, pools, bounds, {});
        annealer.start(assignment);
        annealer.anneal(annealIterations(n), options.seed, control, progressFrom, progressTo);
        return std::make_pair(annealer.best(), annealer.bestScore());
    };

    // With pools 0, the counts tried run from the size of the conflict clique, below which
    // conflicts cannot all be avoided, up to maxPools. Both ends are clamped to 1 to n, and last
    // is never below first.
    int first = options.pools, last = options.pools;
    if (options.pools == 0) {
        first = std::min(n, std::max(1, conflictCliqueSize(g)));
        last = std::max(first, std::min(n, options.maxPools));
    }
    std::vector<int> bestAssignment;
    Score bestScore;
    int bestCount = 0;
    for (int pools = first; pools <= last; ++pools) {
        // The progress range is split evenly between the counts tried: trying 3 to 6 gives 4 pools
        // the slice 25 to 50.
        const int from = 100 * (pools - first) / (last - first + 1),
                  to = 100 * (pools - first + 1) / (last - first + 1);
        auto [assignment, score] = runWith(pools, from, to);
        // On cancel, the best from an earlier count is kept. Only when there is none is the
        // cancelled run's best used, and that is still a full assignment.
        if (control && control->cancelled()) {
            result.cancelled = true;
            if (bestAssignment.empty()) {
                bestAssignment = std::move(assignment);
                bestCount = pools;
            }
            break;
        }
        // A larger count replaces the kept one only with strictly fewer conflicts, and the loop
        // stops at the first conflict-free count. The fewest pools free of conflicts therefore
        // win, and badness is never compared across counts.
        if (bestAssignment.empty() || score.conflicts < bestScore.conflicts) {
            bestAssignment = std::move(assignment);
            bestScore = score;
            bestCount = pools;
        }
        if (bestScore.conflicts == 0) break;
    }
    result.poolCount = bestCount;
    result.poolOf = std::move(bestAssignment);
    finish(result, pairs, interactions, g, options.cutoff);
    if (control && !result.cancelled) control->setProgress(100);
    return result;
}

PoolResult RepairPools(const std::vector<PoolPair>& pairs, const PoolInteractions& interactions,
                       const std::vector<int>& previous, int poolCount, const PoolOptions& options,
                       RunControl* control) {
    const int n = static_cast<int>(pairs.size());
    PoolOptions checked = options;
    checked.pools = poolCount;
    checkOptions(n, checked);
    // checkOptions lets 0 through, so the repair refuses it here.
    if (poolCount < 1) throw InputError("A repair needs the number of pools of the former partition.");
    if (previous.size() != pairs.size())
        throw InputError("The former partition does not name a pool for every pair.");
    PoolResult result;
    result.poolCount = poolCount;
    const Graph g(n, interactions, options.cutoff);
    std::vector<int> home(previous);
    // A former pool at or beyond poolCount leaves the pair without a home, and it is placed as a
    // newcomer like pairs the former partition did not name.
    for (int& h : home)
        if (h >= poolCount) h = -1;
    std::vector<int> assignment = home, newcomers;
    // Newcomers are placed in conflict-degree order around the former assignment, which is not
    // changed at this point.
    for (const int p : byConflictDegree(g))
        if (assignment[static_cast<std::size_t>(p)] < 0) newcomers.push_back(p);
    PoolSizeBounds bounds = PoolSizes(n, poolCount);
    greedyPlace(g, poolCount, bounds, newcomers, assignment);
    std::vector<int> sizes(static_cast<std::size_t>(poolCount), 0);
    for (const int q : assignment)
        ++sizes[static_cast<std::size_t>(q)];
    // The bounds widen to the sizes the placement produced, so the starting assignment lies within
    // the bounds the annealer checks.
    bounds.low = std::min(bounds.low, *std::min_element(sizes.begin(), sizes.end()));
    bounds.high = std::max(bounds.high, *std::max_element(sizes.begin(), sizes.end()));

    Annealer annealer(g, poolCount, bounds, home);
    annealer.start(assignment);
    // A conflict-free start is kept as it is, so no pair leaves its home. Otherwise annealing is
    // followed by the return of moved pairs.
    if (annealer.bestScore().conflicts > 0) {
        annealer.anneal(annealIterations(n), options.seed, control, 0, 100);
        annealer.returnHome();
    }
    // A cancelled anneal still leaves a full best assignment, which is returned with cancelled
    // set.
    result.cancelled = control && control->cancelled();
    result.poolOf = annealer.best();
    // moved lists pairs whose valid former pool differs from their new one; newcomers never appear
    // in it.
    for (int p = 0; p < n; ++p)
        if (home[static_cast<std::size_t>(p)] >= 0 &&
            home[static_cast<std::size_t>(p)] != result.poolOf[static_cast<std::size_t>(p)])
            result.moved.push_back(p);
    finish(result, pairs, interactions, g, options.cutoff);
    if (control && !result.cancelled) control->setProgress(100);
    return result;
}

std::vector<int> FirstFitPools(int pairCount, const PoolInteractions& interactions, int poolCount,
                               int cutoff) {
    const Graph g(pairCount, interactions, cutoff);
    std::vector<int> assignment(static_cast<std::size_t>(pairCount), -1);
    // Each pair, in index order, goes to the lowest pool holding no pair it conflicts with, or to
    // the last pool when every pool holds one. Sizes and badness are not considered.
    for (int p = 0; p < pairCount; ++p) {
        int chosen = poolCount - 1;
        for (int q = 0; q < poolCount; ++q) {
            bool clash = false;
            for (const Edge& e : g.adjacent[static_cast<std::size_t>(p)])
                if (e.conflict && assignment[static_cast<std::size_t>(e.other)] == q) {
                    clash = true;
                    break;
                }
            if (!clash) {
                chosen = q;
                break;
            }
        }
        assignment[static_cast<std::size_t>(p)] = chosen;
    }
    return assignment;
}

std::vector<PoolConflict> PoolConflicts(const PoolInteractions& interactions, const std::vector<int>& poolOf,
                                        int cutoff) {
    std::vector<PoolConflict> out;
    for (const auto& c : interactions.couples) {
        if (poolOf[static_cast<std::size_t>(c.a)] != poolOf[static_cast<std::size_t>(c.b)] ||
            !isConflict(c, cutoff))
            continue;
        PoolConflict conflict;
        conflict.a = c.a;
        conflict.b = c.b;
        // A dimer conflict names its primer couple, and an overlap adds its text after "; " when
        // both apply, as in "dimer F1 / R7 score 85; overlapping products ...".
        if (c.first >= 0 && c.score >= cutoff) {
            conflict.reason = "dimer " + primerName(interactions, c.first) + " / " +
                              primerName(interactions, c.second) + " score " + std::to_string(c.score);
            conflict.first = c.first;
            conflict.second = c.second;
        }
        if (c.overlap)
            conflict.reason +=
                (conflict.reason.empty() ? "" : "; ") + std::string("overlapping products ") + c.overlapText;
        out.push_back(std::move(conflict));
    }
    return out;
}

std::vector<PoolWorst> PoolWorstInteractions(const PoolInteractions& interactions,
                                             const std::vector<int>& poolOf, int poolCount) {
    std::vector<PoolWorst> out(static_cast<std::size_t>(std::max(0, poolCount)));
    for (const auto& c : interactions.couples) {
        const int q = poolOf[static_cast<std::size_t>(c.a)];
        // Pairs without a valid pool and couples without a primer couple are skipped. Any score
        // counts here, below the cutoff too, and the strict > keeps the earlier couple on ties.
        if (q < 0 || q >= poolCount || q != poolOf[static_cast<std::size_t>(c.b)] || c.first < 0) continue;
        PoolWorst& w = out[static_cast<std::size_t>(q)];
        if (c.score > w.score) w = {c.a, c.b, c.score, c.first, c.second, std::nullopt};
    }
    return out;
}

long long PoolBadness(const PoolInteractions& interactions, const std::vector<int>& poolOf, int cutoff) {
    long long sum = 0;
    // Sums the scores of same-pool couples that are not conflicts, the same quantity as the
    // annealer's badness part.
    for (const auto& c : interactions.couples)
        if (poolOf[static_cast<std::size_t>(c.a)] == poolOf[static_cast<std::size_t>(c.b)] &&
            !isConflict(c, cutoff))
            sum += c.score;
    return sum;
}

void AddPoolDimerEnergies(const PoolInteractions& interactions, const ThermoFolder& folder,
                          std::vector<PoolWorst>& worst, std::vector<PoolConflict>& conflicts,
                          PoolEnergyCache* cache) {
    auto compute = [&](int first, int second) {
        // The full dimer search, as the free-energy report of a couple: its
        // value is the one a single couple's report shows, to the last bit.
        return folder
            .dimer(interactions.primers[static_cast<std::size_t>(first)].sequence,
                   interactions.primers[static_cast<std::size_t>(second)].sequence)
            .dG;
    };
    auto energy = [&](int first, int second) {
        if (!cache) return compute(first, second);
        // The cache key is the ordered pair of primer numbers, since the dimer search takes first
        // and second in that order. A new key is inserted with 0 and filled at once.
        const auto [it, added] = cache->try_emplace({first, second}, 0.0);
        if (added) it->second = compute(first, second);
        return it->second;
    };
    for (auto& w : worst)
        if (w.first >= 0) w.dg = energy(w.first, w.second);
    for (auto& c : conflicts)
        if (c.first >= 0) c.dg = energy(c.first, c.second);
}

PoolRun FindPools(const std::vector<PoolPair>& pairs, const ScoringTables& tables,
                  const QualityParameters& quality, const PoolOptions& options,
                  const std::map<std::string, int>& former, RunControl* control, int threads) {
    // Options are checked before the costly interaction step.
    checkOptions(static_cast<int>(pairs.size()), options);
    PoolRun run;
    run.interactions = ComputePoolInteractions(pairs, tables, quality, control, threads);
    if (control && control->cancelled()) {
        run.result.cancelled = true;
        return run;
    }
    if (former.empty()) {
        run.result = PartitionPools(pairs, run.interactions, options, control);
        return run;
    }
    int count = options.pools;
    std::vector<int> previous;
    // former maps pair names to 1-based pools, and previous turns them 0-based, with -1 for a pair
    // not listed; names that match no pair are ignored. With pools 0, the count is the highest
    // former pool. With pools given, pairs of former pools beyond it become newcomers, and if no
    // pair is listed and pools is 0, count stays 0 and RepairPools refuses it.
    for (const auto& p : pairs) {
        const auto it = former.find(p.name);
        previous.push_back(it == former.end() ? -1 : it->second - 1);
        if (it != former.end() && options.pools == 0) count = std::max(count, it->second);
    }
    if (count > static_cast<int>(pairs.size()))
        throw InputError("The former pools number " + std::to_string(count) + " pools, more than the " +
                         std::to_string(pairs.size()) + " pairs.");
    run.result = RepairPools(pairs, run.interactions, previous, count, options, control);
    return run;
}

std::string PoolsTsv(const std::vector<PoolPair>& pairs, const std::vector<int>& poolOf) {
    auto joined = [](const std::vector<PoolPrimer>& primers) {
        std::string out;
        for (const auto& p : primers)
            out += (out.empty() ? "" : ",") + p.sequence;
        return out;
    };
    // A header, then one row per pair, with the primers of each side joined by commas and the pool
    // numbered from 1.
    std::string out = "pair\tforward\treverse\tpool\n";
    for (std::size_t p = 0; p < pairs.size(); ++p)
        out += pairs[p].name + "\t" + joined(pairs[p].forward) + "\t" + joined(pairs[p].reverse) + "\t" +
               std::to_string(poolOf[p] + 1) + "\n";
    return out;
}

void PlacePairProducts(std::vector<PoolPair>& pairs, std::string_view upper, const std::string& record,
                       int limit, const MATCH_preset& preset, const QualityParameters& quality,
                       RunControl* control) {
    std::vector<std::string> primers;
    for (const auto& p : pairs) {
        for (const auto& f : p.forward)
            primers.push_back(f.sequence);
        for (const auto& r : p.reverse)
            primers.push_back(r.sequence);
    }
    // Each distinct sequence is passed once to the matcher and searched once, through the sites
    // cache below.
    std::sort(primers.begin(), primers.end());
    primers.erase(std::unique(primers.begin(), primers.end()), primers.end());
    if (primers.empty()) return;
    // A run of one pair's primers: the preset as such a run would use it.
    const MATCH_preset runPreset = PresetForRun(preset, 2, upper.size());
    TargetMatcher matcher(upper, runPreset, quality, primers);
    std::map<std::string, std::vector<PrimerMatchQueueElement>, std::less<>> sites;
    auto sitesOf = [&](const std::string& seq) -> const std::vector<PrimerMatchQueueElement>& {
        auto it = sites.find(seq);
        if (it != sites.end()) return it->second;
        CheckedPrimer row;
        row.SEQ = seq;
        row.ID = "P";
        MatchQueue queue = EmptyMatchQueue();
        matcher.ListSearch(row, queue, control);
        std::vector<PrimerMatchQueueElement> kept;
        // For each queue entry from index 1 on, only the sequence, the start and the direction are
        // copied, which is all CreateAmplicons is given.
        for (std::size_t i = 1; i < queue.size(); ++i) {
            PrimerMatchQueueElement e;
            e.sequence = queue[i].sequence;
            e.targetStartMatch = queue[i].targetStartMatch;
            e.direction = queue[i].direction;
            kept.push_back(std::move(e));
        }
        return sites.emplace(seq, std::move(kept)).first->second;
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (control && control->cancelled()) return;
        auto& pair = pairs[i];
        std::vector<PrimerMatchQueueElement> matches;
        for (const auto* side : {&pair.forward, &pair.reverse})
            for (const auto& p : *side) {
                const auto& s = sitesOf(p.sequence);
                matches.insert(matches.end(), s.begin(), s.end());
            }
        // The sites of all the pair's primers go to CreateAmplicons together. Each amplicon found
        // is appended as a product on this record, after any products the pair already lists.
        for (const Amplicon& a : CreateAmplicons(matches, limit, upper))
            pair.products.push_back({record, a.MatchStart, a.MatchEnd});
        pair.placed = true;
        // Progress counts pairs. A cancel returns before the next pair, so the pairs not yet
        // reached keep their placed flag unchanged.
        if (control) control->setProgress(static_cast<int>((i + 1) * 100 / pairs.size()));
    }
}

} // namespace kelvora
