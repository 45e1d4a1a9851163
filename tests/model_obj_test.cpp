/*
 * Checks the model file reader: parsing, index checks, materials, face normals, neighbours and
 * capacity. Most tests pass text to the fixture's read, which loads it into a new model and
 * returns the log, and then compare the model's arrays and that log. The neighbour search is also
 * compared with a plain double loop that serves as the reference, on random meshes and on two
 * models from the resources folder. Those comparisons fill or reset the face arrays directly, then
 * run both searches from the same start.
 */
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "model/OBJModel.h"
#include "model_test_files.h"

namespace {

class OBJ : public testing::Test {
  protected:
    // Reads the text as a model file and returns what was logged.
    std::string read(const std::string& text, const std::string& name = "m.obj") {
        // Every call replaces the model, so pointers and references into the former one must not
        // be used after a second read.
        model = std::make_unique<OBJModel>();
        testing::internal::CaptureStderr();
        model->initWithFile(dir.write(name, text));
        return testing::internal::GetCapturedStderr();
    }
    // The reference to an array of three makes the compiler refuse a plain pointer or an array of
    // another length.
    void expectTriple(const int (&got)[3], int a, int b, int c) {
        EXPECT_EQ(got[0], a);
        EXPECT_EQ(got[1], b);
        EXPECT_EQ(got[2], c);
    }
    TempDir dir;
    std::unique_ptr<OBJModel> model;
};

// The first number of each line is the item's index, so a test can tell from a stored x which line
// it came from.
std::string items(const char* kind, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::string(kind) + " " + std::to_string(i) + " 0.5 1\r\n";
    return s;
}

TEST_F(OBJ, ReadsItemsAndFaces) {
    dir.write("m.mtl", "newmtl stone wall\r\nKd 1 0 0\r\n");
    // Commented and indented statements must not count. The tabbed "v" line carries five numbers,
    // of which three are used, and is the tenth position.
    std::string log = read("# v 9 9 9 and f 1 2 3 are only words here\r\n"
                           " v 9 9 9\r\n"
                           "mtllib m.mtl\r\n"
                           "usemtl stone wall\r\n" +
                           items("v", 9) + items("vn", 9) + "vt 0.25 0.75\r\n" + items("vt", 8) +
                           "v\t-1e1 2 3 4 5\n"
                           "f 1/2/3 4/5/6 7/8/9\r\n"
                           "f 1/1/1 2/2/2 3/3/3 4/4/4\r\n");
    // The numbers are positions, normals and faces. Texture coordinates are not in the line. The
    // error comes from the face with four corners, which is still kept.
    EXPECT_EQ(log, "Loader Error: assumes model is fully triangulated.\n10,9,2\n");
    EXPECT_EQ(model->vertexCount, 10);
    EXPECT_EQ(model->normalCount, 9);
    EXPECT_EQ(model->textureCount, 9);
    EXPECT_EQ(model->vertices[9].x, -10.0f);
    EXPECT_EQ(model->vertices[9].z, 3.0f);
    EXPECT_EQ(model->vertices[9].w, 0.0f);
    EXPECT_EQ(model->normals[4].x, 4.0f);
    EXPECT_EQ(model->textures[0].u, 0.25f);
    // The second texture coordinate is stored with its sign turned: 0.75 becomes -0.75.
    EXPECT_EQ(model->textures[0].v, -0.75f);

    ASSERT_EQ(model->faceCount, 2);
    EXPECT_EQ(model->triangleCount, 2);
    const Face& f = model->faces[0];
    // Indices in the file start at 1 and are stored from 0, with the parts of each corner split
    // over three arrays. So 1/2/3 4/5/6 7/8/9 gives positions 0, 3, 6, textures 1, 4, 7 and
    // normals 2, 5, 8.
    expectTriple(f.vertex, 0, 3, 6);
    expectTriple(f.texture, 1, 4, 7);
    expectTriple(f.normals, 2, 5, 8);
    expectTriple(model->triangles[0].vertex, 0, 3, 6);
    ASSERT_NE(f.material, nullptr);
    // The face points at the library's own record, so the library must live as long as the faces
    // are used.
    EXPECT_EQ(f.material, model->materialLoader->getMaterial("stone wall"));
    EXPECT_EQ(f.visible, 0);
    expectTriple(model->faces[1].vertex, 0, 1, 2); // the fourth corner is lost
}

TEST_F(OBJ, UnreadablePathGivesAnEmptyModel) {
    model = std::make_unique<OBJModel>();
    testing::internal::CaptureStderr();
    model->initWithFile(dir.path("missing.obj"));
    // A missing file logs no error line here, just the counts, all zero.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "0,0,0\n");
    EXPECT_EQ(model->faceCount + model->vertexCount + model->textureCount, 0);
    EXPECT_EQ(model->materialLoader, nullptr);
}

TEST_F(OBJ, CountsLine) {
    std::string text = items("v", 8) + items("vn", 6) + items("vt", 10);
    // The last corner runs from 3 to 8, so all indices stay inside the eight positions. The kinds
    // have different counts, which shows their order in the logged line.
    for (int i = 0; i < 12; ++i)
        text += "f 1/1/1 2/2/2 " + std::to_string(3 + i % 6) + "/3/3\r\n";
    EXPECT_EQ(read(text), "8,6,12\n");
}

TEST_F(OBJ, MaterialLibrariesAndUse) {
    dir.write("sub/a.mtl", "newmtl red\r\nKd 1 0 0\r\n");
    dir.write("sub/b.mtl", "newmtl red\r\nKd 0 0 1\r\n");
    dir.write("a.mtl", "newmtl red\r\nKd 0 1 0\r\n"); // beside the test, not beside the model
    // Each library has a "red" of another colour, so the colour on a face tells which file it came
    // from: red for sub/a.mtl, blue for sub/b.mtl, green for the one that must not be used.
    read("v 0 0 0\rv 1 0 0\rv 0 1 0\r"
         "f 1 2 3\r"
         "mtllib a.mtl\r"
         "usemtl red\r"
         "f 1 2 3\r"
         "mtllib b.mtl\r"
         "f 1 2 3\r"
         "usemtl red\r"
         "f 1 2 3\r"
         "usemtl blue\r"
         "f 1 2 3\r",
         "sub/m.obj");
    ASSERT_EQ(model->faceCount, 5);
    EXPECT_EQ(model->faces[0].material, nullptr); // before any usemtl
    ASSERT_NE(model->faces[1].material, nullptr);
    EXPECT_EQ(model->faces[1].material->diffuseColor.r, 1.0f);
    // A new mtllib leaves the current material alone until the next usemtl.
    EXPECT_EQ(model->faces[2].material, model->faces[1].material);
    EXPECT_EQ(model->faces[3].material->diffuseColor.b, 1.0f);
    EXPECT_EQ(model->faces[1].material->diffuseColor.r, 1.0f); // the first library lives on
    // A name that the library lacks clears the material; the face does not keep the last one.
    EXPECT_EQ(model->faces[4].material, nullptr);
    EXPECT_EQ(model->materialLoader->getMaterial("red"), model->faces[3].material);
}

TEST_F(OBJ, FaceNormals) {
    // The normal is the cross product of two edges and is not scaled to length 1. Face 1 4 5 has
    // edges (2,0,0) and (0,2,0), which give z = 4. Corners 1, 2 and 4 lie on one line, which gives
    // zero.
    read("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nv 2 0 0\r\nv 0 2 0\r\nf 1 2 3\r\nf 1 4 5\r\n"
         "f 1 2 4\r\n");
    ASSERT_EQ(model->faceCount, 3);
    struct {
        float x, y, z;
    } expected[] = {{0, 0, 1}, {0, 0, 4}, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model->faces[i].normal.x, expected[i].x);
        EXPECT_EQ(model->faces[i].normal.y, expected[i].y);
        EXPECT_EQ(model->faces[i].normal.z, expected[i].z);
    }
    // A second run must replace the normals, not add to them.
    model->calculateNormals();
    EXPECT_EQ(model->faces[1].normal.z, 4.0f);
}

TEST_F(OBJ, Neighbours) {
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    read(square + "f 1 2 3\n");
    // Slot e belongs to the edge from corner e to corner (e + 1) % 3, and -1 marks an open edge.
    expectTriple(model->faces[0].neighbours, -1, -1, -1);

    // Edge 1-3 shared in opposite order, then in the same order.
    for (const char* second : {"f 1 3 4\n", "f 3 1 4\n"}) {
        SCOPED_TRACE(second);
        read(square + "f 1 2 3\n" + second);
        // Edge 3-1 is the last edge of the first face and the first edge of the second, so slot 2
        // names face 1 and slot 0 names face 0. The direction of the edge does not matter.
        expectTriple(model->faces[0].neighbours, -1, -1, 1);
        EXPECT_EQ(model->faces[1].neighbours[0], 0);
        EXPECT_EQ(model->faces[1].neighbours[1], -1);
        EXPECT_EQ(model->faces[1].neighbours[2], -1);
    }

    // A closed tetrahedron: each edge belongs to exactly two faces, so no slot may stay at -1.
    read("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
         "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 3 1 4\n");
    for (int i = 0; i < 4; ++i)
        for (int e = 0; e < 3; ++e) {
            int n = model->faces[i].neighbours[e];
            ASSERT_GE(n, 0);
            ASSERT_NE(n, i);
            // The neighbour shares this edge's two corners.
            const Face& a = model->faces[i];
            const Face& b = model->faces[n];
            int shared = 0;
            for (int k : {a.vertex[e], a.vertex[(e + 1) % 3]})
                shared += k == b.vertex[0] || k == b.vertex[1] || k == b.vertex[2];
            EXPECT_EQ(shared, 2);
        }
    // Running the search again on its own result must change nothing.
    int before[4][3];
    for (int i = 0; i < 4; ++i)
        std::copy(model->faces[i].neighbours, model->faces[i].neighbours + 3, before[i]);
    model->calculateNeigbours();
    for (int i = 0; i < 4; ++i)
        expectTriple(model->faces[i].neighbours, before[i][0], before[i][1], before[i][2]);

    // Equal coordinates under different indices do not make neighbours.
    read(square + "v 0 0 0\nv 1 1 0\nf 1 2 3\nf 5 6 4\n");
    // Positions 5 and 6 repeat 1 and 3, so edge 3-1 and edge 5-6 lie on the same points, yet both
    // stay open.
    expectTriple(model->faces[0].neighbours, -1, -1, -1);
    expectTriple(model->faces[1].neighbours, -1, -1, -1);
}

// The neighbour search as first written: every edge against every other edge.
void plainNeighbourLoops(Face* faces, int faceCount) {
    for (int i = 0; i < faceCount; ++i)
        for (int j = 0; j < faceCount; ++j) {
            // A face with a corner twice, such as 1 2 1, would otherwise match its own edges 1-2
            // and 2-1.
            if (j == i)
                continue;
            for (int e = 0; e < 3; ++e) {
                // An edge that already has a neighbour is not searched again from this side.
                if (faces[i].neighbours[e] >= 0)
                    continue;
                int a0 = faces[i].vertex[e], a1 = faces[i].vertex[(e + 1) % 3];
                for (int f = 0; f < 3; ++f) {
                    int b0 = faces[j].vertex[f], b1 = faces[j].vertex[(f + 1) % 3];
                    if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) {
                        faces[i].neighbours[e] = j;
                        // The other face's slot is overwritten even if it is taken, so the loop
                        // order decides when three faces share an edge. With faces 0, 1 and 2, the
                        // pair 0 and 1 is joined first, then face 2 finds face 0 and takes over
                        // its slot: 0 names 2, while 1 and 2 both name 0. A faster search has to
                        // give the same result.
                        faces[j].neighbours[f] = i;
                    }
                }
            }
        }
}

// Runs the model's search and the plain loops from the model's present neighbours.
void expectSearchMatchesPlainLoops(OBJModel& m) {
    // The copy is taken before the model's own search runs, so both start from the same
    // neighbours.
    std::vector<Face> plain(m.faces, m.faces + m.faceCount);
    plainNeighbourLoops(plain.data(), m.faceCount);
    m.calculateNeigbours();
    // A failed ASSERT_EQ leaves this helper alone; the caller goes on with its next step.
    for (int i = 0; i < m.faceCount; ++i)
        for (int e = 0; e < 3; ++e)
            ASSERT_EQ(m.faces[i].neighbours[e], plain[i].neighbours[e])
                << "face " << i << " edge " << e << " of " << m.faceCount;
}

TEST(Neighbours, SameAsThePlainLoopsOnRandomMeshes) {
    // The fixed seed gives the same meshes on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    auto model = std::make_unique<OBJModel>();
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // Few positions give edges shared by three faces and more, and faces with a
        // corner twice; many give open edges.
        int faceCount = std::uniform_int_distribution(1, 80)(random);
        // With two positions every face must repeat a corner. With 80 faces there can be up to 163
        // positions, which leaves most edges open.
        int positions = std::uniform_int_distribution(2, 2 * faceCount + 3)(random);
        std::uniform_int_distribution<int> position(0, positions - 1);
        model->faceCount = faceCount;
        for (int n = 0; n < faceCount; ++n)
            for (int k = 0; k < 3; ++k) {
                model->faces[n].vertex[k] = position(random);
                model->faces[n].neighbours[k] = -1;
            }
        expectSearchMatchesPlainLoops(*model);
        expectSearchMatchesPlainLoops(*model); // again, on its own result
        // From any start: some edges already named, some open.
        std::uniform_int_distribution<int> start(-2, faceCount - 1);
        for (int n = 0; n < faceCount; ++n)
            for (int k = 0; k < 3; ++k)
                model->faces[n].neighbours[k] = start(random) < 0 ? -1 : start(random);
        expectSearchMatchesPlainLoops(*model);
    }
}

TEST(Neighbours, SameAsThePlainLoopsOnTheGamesModels) {
    // The test needs TILTWELL_SOURCE_DIR set to the folder that holds resources.
    std::filesystem::path resources =
        std::filesystem::path(std::getenv("TILTWELL_SOURCE_DIR")) / "resources";
    for (const char* name : {"puzzle2.obj", "sphere.obj"}) {
        SCOPED_TRACE(name);
        auto model = std::make_unique<OBJModel>();
        testing::internal::CaptureStderr();
        model->initWithFile((resources / name).string());
        testing::internal::GetCapturedStderr();
        // A file that was not found would give no faces, and the comparison would then pass
        // without testing anything.
        ASSERT_GT(model->faceCount, 100);
        // Loading has already found the neighbours. They are reset so that the search starts with
        // all edges open.
        for (int n = 0; n < model->faceCount; ++n)
            std::fill_n(model->faces[n].neighbours, 3, -1);
        expectSearchMatchesPlainLoops(*model);
    }
}

TEST_F(OBJ, BadFacesAreSkippedAndTheRestIsRead) {
    std::string log = read("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                           "f 1 2\n"             // fewer corners
                           "f\n"                 // none at all
                           "f 1 2 5\n"           // position past the end
                           "f 0 1 2\n"           // index 0
                           "f -1 1 2\n"          // relative index: not read
                           "f -2147483649 1 2\n" // beyond the range of int
                           "f 1/2 2/1 3/1\n"     // texture past the end
                           "f 1//7 2//1 3//1\n"  // normal past the end
                           "f 1 2 3\n"           // missing texture and normal indices
                           "f 1//1 2/1 3/1/1\n"  // partly given
                           "v 0 0 oops\n");
    EXPECT_EQ(model->faceCount, 2);
    EXPECT_EQ(model->triangleCount, 2);
    // The malformed "v 0 0 oops" still takes its place as the fourth position, so later indices do
    // not shift. Index 5 is past the end even so.
    EXPECT_EQ(model->vertexCount, 4);
    // A missing texture or normal index is stored as 0, the same as a given index of 1.
    expectTriple(model->faces[0].texture, 0, 0, 0);
    expectTriple(model->faces[0].normals, 0, 0, 0);
    expectTriple(model->faces[1].texture, 0, 0, 0);
    EXPECT_EQ(model->faces[0].normal.z, 1.0f);
    // Two faces with too few corners, six with an index out of range, one malformed position and
    // the line of counts.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2 + 6 + 1 + 1) << log;
    EXPECT_NE(log.find("Loader Error: face with fewer than three corners is skipped: \"f 1 2\""),
              std::string::npos);
    EXPECT_NE(log.find("4,1,2\n"), std::string::npos);
}

TEST_F(OBJ, ForwardIndicesAreAllowed) {
    // The face comes before its positions, so the range check and the normals have to wait until
    // the whole file is read.
    read("f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n");
    EXPECT_EQ(model->faceCount, 1);
    EXPECT_EQ(model->faces[0].normal.z, 1.0f);
}

TEST_F(OBJ, CapacityIsKept) {
    // Five items too many of each kind.
    const int over = OBJModel::kCapacity + 5;
    std::string text = items("v", over) + items("vn", over) + items("vt", over);
    for (int i = 0; i < over; ++i)
        text += "f 1 2 3\n";
    std::string log = read(text);
    EXPECT_EQ(model->vertexCount, OBJModel::kCapacity);
    EXPECT_EQ(model->normalCount, OBJModel::kCapacity);
    EXPECT_EQ(model->textureCount, OBJModel::kCapacity);
    EXPECT_EQ(model->faceCount, OBJModel::kCapacity);
    // The x of an item is its index, so this shows that the last slot holds the last item that
    // fits and was not overwritten by a later one.
    EXPECT_EQ(model->vertices[OBJModel::kCapacity - 1].x, float(OBJModel::kCapacity - 1));
    // Four kinds overflow with one line each, however many items are dropped, and the counts make
    // the fifth line.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
    EXPECT_NE(log.find("Loader Error: more than 3000 positions in"), std::string::npos);
    EXPECT_NE(log.find("Loader Error: more than 3000 faces in"), std::string::npos);
}

TEST_F(OBJ, NamelessStatementsAreLogged) {
    // A name made of blanks counts as missing. The face uses one corner three times and is still
    // accepted.
    std::string log = read("mtllib\r\nusemtl \r\nv 0 0 0\r\nf 1 1 1\r\n");
    EXPECT_EQ(model->materialLoader, nullptr);
    EXPECT_EQ(model->faceCount, 1);
    EXPECT_EQ(model->faces[0].material, nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

} // namespace
