// Turns the draw list's shapes into coloured triangles (a GPU draws them as they are)
// or, for the software rasterizer, into convex polygons it fills a span per row:
// rounded and rotated rectangles, ellipses, polygons (ear-clipped when concave),
// polylines and outlines, each edge with a one-pixel fringe fading to transparent
// so shapes look smooth without multisampling. Buffers are kept between frames.
#pragma once

#include "engine/math/Vector.h"
#include "platform/render/RasterTypes.h"

#include <span>
#include <vector>

namespace platform {

class ShapeTessellator {
public:
    void Clear() {
        m_vertices.clear();
        m_indices.clear();
        m_ops.clear();
        m_convexPoints.clear();
        m_opIndexStart = 0;
    }
    bool Empty() const { return m_indices.empty() && m_ops.empty(); }
    const std::vector<Vertex>& Vertices() const { return m_vertices; }
    const std::vector<int>& Indices() const { return m_indices; }

    // For a software rasterizer: each convex fill (and each straight line) becomes one
    // polygon, its outline grown by half the fringe, that the rasterizer fills a span per
    // row and fades over `band` pixels inside its edges: no fan of tall, thin triangles
    // and no band of fringe quads to set up one by one.
    void SetConvexFills(bool on) { m_convexFills = on; }
    // The work in drawing order: ranges of Indices() and convex polygons of one colour.
    struct Op {
        bool convex;
        int first, count; // indices, or points of ConvexPoints()
        Rgba8 color;
        float band = 0; // convex: the width of the faded edge, pixels (0: hard edges)
    };
    const std::vector<Op>& FinishOps() {
        CloseTriangles();
        return m_ops;
    }
    std::span<const PointF> ConvexPoints(const Op& op) const {
        return {m_convexPoints.data() + op.first, static_cast<size_t>(op.count)};
    }

    // Centre, full size, corner radius, rotation (radians, clockwise on screen).
    void Rect(engine::Vec2 center, engine::Vec2 size, float radius, float rotation, engine::Color fill,
              engine::Color stroke, float strokeWidth);
    // Centre, full width and height, rotation.
    void Ellipse(engine::Vec2 center, engine::Vec2 size, float rotation, engine::Color fill,
                 engine::Color stroke, float strokeWidth);
    void Polygon(std::span<const engine::Vec2> points, engine::Color fill, engine::Color stroke,
                 float strokeWidth);
    void Polyline(std::span<const engine::Vec2> points, engine::Color color, float width, bool closed);

    // Segments of a full circle of this radius (pixels) keeping the chord error under a third of a pixel.
    static int CircleSegments(float radius);

private:
    // Fills and strokes the outline held in m_ring.
    void FillAndStroke(engine::Color fill, engine::Color stroke, float strokeWidth, bool convex);
    // extent: the shape's smallest dimension, which bounds its fringe.
    void FillRing(std::span<const engine::Vec2> ring, std::span<const engine::Vec2> normals, Rgba8 color,
                  bool convex, float extent);
    void StrokeRing(Rgba8 color, float width, bool closed);
    // A line of two points as one faded convex polygon (software only).
    void StraightLine(engine::Vec2 a, engine::Vec2 b, Rgba8 color, float width);
    // A round dab covering a sharp joint of a thick line.
    void Disc(engine::Vec2 center, float radius, Rgba8 color);
    // Drops repeated points (and, when closed, a last point equal to the first).
    static void Clean(std::vector<engine::Vec2>& ring, bool closed);
    // Mitred outward normals of the ring (side normals of an open line) and the
    // unclamped miter lengths; returns the ring's winding.
    static float ComputeNormals(std::span<const engine::Vec2> ring, bool closed,
                                std::vector<engine::Vec2>& normals, std::vector<float>& miters);
    // Ear clipping of m_ring into m_triangles; false when no ear can be found.
    bool Triangulate();
    int AddVertex(engine::Vec2 p, Rgba8 c);
    static bool AllFinite(std::span<const engine::Vec2> points);
    // Ends the run of triangles since the last op.
    void CloseTriangles();

    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<Op> m_ops;
    std::vector<PointF> m_convexPoints;
    size_t m_opIndexStart = 0;
    bool m_convexFills = false;
    std::vector<engine::Vec2> m_ring, m_normals, m_discRing, m_discNormals, m_offsetRing;
    std::vector<float> m_miter, m_discMiter;
    std::vector<int> m_earList, m_triangles, m_columnIn, m_columnOut;
    float m_orientation = 1; // +1: clockwise on screen (y down), -1: counter-clockwise
};

} // namespace platform
