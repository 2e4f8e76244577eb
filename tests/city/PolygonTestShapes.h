// tests/city/PolygonTestShapes.h
//
// Polygons for the partitioner's tests, built in the test, and the checks
// every partition must pass: the pieces' areas add up to the input's, each
// piece turns the right way, and every piece corner is an input point.
#pragma once

#include "city/PolygonPartitioner.h"

#include <initializer_list>
#include <string>
#include <vector>

PartitionPolygon MakePolygon(std::initializer_list<PartitionPoint> points, bool isHole = false);
std::vector<PartitionPolygon> AsVector(const PartitionPolygonList& list);
double SignedArea(const PartitionPolygon& polygon);
double TotalArea(const PartitionPolygonList& list);
// Every corner of every piece is one of the points.
bool CornersAreInputPoints(const PartitionPolygonList& pieces, const PartitionPolygonList& input);
// No reflex turn anywhere (strict: no straight or reflex turn).
bool IsConvex(const PartitionPolygon& polygon, bool strict);
std::string Describe(const PartitionPolygon& polygon);
std::string Describe(const PartitionPolygonList& list);

// The unit square, counter-clockwise.
PartitionPolygon UnitSquare();
// A 10 x 10 outline and a 4 x 4 hole in its middle, clockwise.
PartitionPolygonList SquareWithHole();
