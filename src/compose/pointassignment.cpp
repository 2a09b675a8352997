#include "pointassignment.h"

#include <QQueue>

#include <algorithm>
#include <climits>

namespace juanzi {

namespace {

// Maximum flow on a small dense graph (Edmonds–Karp): a plan has at most 15 cells and a few
// points, so a capacity matrix is the simplest fit.
class FlowGraph {
public:
    explicit FlowGraph(int nodes) : capacity_(nodes, QVector<int>(nodes, 0)) {}
    void addEdge(int from, int to, int capacity) { capacity_[from][to] += capacity; }
    // Pushes as much as possible from source to sink; returns how much.
    int maximize(int source, int sink) {
        int total = 0;
        for (QVector<int> path = shortestPath(source, sink); !path.isEmpty();
             path = shortestPath(source, sink)) {
            int bottleneck = INT_MAX;
            for (int v = sink; v != source; v = path[v])
                bottleneck = std::min(bottleneck, capacity_[path[v]][v]);
            for (int v = sink; v != source; v = path[v]) {
                capacity_[path[v]][v] -= bottleneck;
                capacity_[v][path[v]] += bottleneck;
            }
            total += bottleneck;
        }
        return total;
    }
    int residual(int from, int to) const { return capacity_[from][to]; }

private:
    // Each node's predecessor on a shortest path with room left; empty when none reaches sink.
    QVector<int> shortestPath(int source, int sink) const {
        QVector<int> previous(capacity_.size(), -1);
        previous[source] = source;
        QQueue<int> queue;
        queue.enqueue(source);
        while (!queue.isEmpty() && previous[sink] < 0) {
            const int u = queue.dequeue();
            for (int v = 0; v < capacity_.size(); ++v)
                if (previous[v] < 0 && capacity_[u][v] > 0) {
                    previous[v] = u;
                    queue.enqueue(v);
                }
        }
        return previous[sink] < 0 ? QVector<int>() : previous;
    }
    QVector<QVector<int>> capacity_;
};

} // namespace

std::optional<QVector<QVector<int>>> assignPoints(const QVector<int>& quotas,
                                                  const QVector<QVector<int>>& available,
                                                  const QVector<int>& minimums) {
    // Nodes: source, the points, the cells, sink. Source → point carries its minimum,
    // point → cell what the cell holds of it, cell → sink the cell's quota.
    const int points = int(minimums.size());
    const int cells = int(quotas.size());
    const int source = 0, sink = 1 + points + cells;
    const auto pointNode = [](int p) { return 1 + p; };
    const auto cellNode = [points](int c) { return 1 + points + c; };
    FlowGraph graph(sink + 1);
    int wanted = 0;
    for (int p = 0; p < points; ++p) {
        graph.addEdge(source, pointNode(p), minimums[p]);
        wanted += minimums[p];
        for (int c = 0; c < cells; ++c)
            graph.addEdge(pointNode(p), cellNode(c), available[c][p]);
    }
    for (int c = 0; c < cells; ++c)
        graph.addEdge(cellNode(c), sink, quotas[c]);
    if (graph.maximize(source, sink) < wanted)
        return std::nullopt;
    QVector<QVector<int>> taken(cells, QVector<int>(points, 0));
    for (int c = 0; c < cells; ++c)
        for (int p = 0; p < points; ++p)
            taken[c][p] = graph.residual(cellNode(c), pointNode(p)); // the flow sent p → c
    return taken;
}

} // namespace juanzi
