#include <png.h>

#include <gtest/gtest.h>

#include "model/MTLLoader.h"
#include "model_test_files.h"
#include "platform_image_fixtures.h"
#include "tests/support/GLTestContext.h"

namespace {

class MTL : public testing::Test {
  protected:
    // Reads the text as a library file and returns what was logged.
    std::string read(const std::string& text, const std::string& name = "lib.mtl") {
        testing::internal::CaptureStderr();
        library.initWithFile(dir.write(name, text));
        return testing::internal::GetCapturedStderr();
    }
    TempDir dir;
    MTLLoader library;
};

TEST_F(MTL, EmptyCommentOnlyAndMissingFilesGiveNoRecords) {
    for (std::string text : {"", "# newmtl hidden\r\n# Kd 1 1 1\r\n", "\r\n\r\n"}) {
        MTLLoader l;
        l.initWithFile(dir.write("e.mtl", text));
        EXPECT_EQ(l.materialCount, 0);
        EXPECT_EQ(l.getMaterial("hidden"), nullptr);
    }
    MTLLoader missing;
    testing::internal::CaptureStderr();
    missing.initWithFile(dir.path("nowhere.mtl"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "MTL Error: cannot open the material library " + dir.path("nowhere.mtl") + "\n");
    EXPECT_EQ(missing.materialCount, 0);
    EXPECT_EQ(missing.getMaterial(""), nullptr);
}

TEST_F(MTL, NamesRunToTheCarriageReturn) {
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"newmtl stone\r\nKd 1 0 0\r\n", "stone"},
        {"newmtl stone\rKd 1 0 0\r", "stone"},
        {"newmtl stone\nKd 1 0 0\n", "stone\n"}, // a bare line feed stays in the name
        {"newmtl \t  brick wall \r\nKd 1 0 0\r\n", "brick wall "},
        {"newmtl\ttab\tname\r\nKd 1 0 0", "tab\tname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MTLLoader l;
        l.initWithFile(dir.write("n.mtl", c.text));
        ASSERT_EQ(l.materialCount, 1);
        Material* m = l.getMaterial(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m, &l.materials[0]);
        EXPECT_EQ(m->diffuseColor.r, 1.0f);
    }
}

TEST_F(MTL, RecordsAndLookup) {
    read("# a library\r\n"
         "newmtl red\r\n"
         "Ns 96.078431\r\n"
         "illum 2\r\n"
         "Kd 0.8 0.1 0.1\r\n"
         "Ka 0.1\t0.2 0.3\r\n"
         "Ks 0.5 0.5 -0.5e-1\r\n"
         "  Kd 9 9 9\r\n" // indented: ignored
         "kd 9 9 9\r\n"   // other letter case: ignored
         "d 0.5\r\n"
         "newmtl\r\n"     // counted, never found
         "newmtl red\r\n" // a duplicate: the first wins
         "Kd 0 1 0\r\n"
         "newmtl plain\r\n"
         "Kd 0.2 0.3 0.4\r\n");
    ASSERT_EQ(library.materialCount, 4);
    Material* red = library.getMaterial("red");
    ASSERT_EQ(red, &library.materials[0]);
    EXPECT_EQ(red->shininess, 96.078431f);
    EXPECT_EQ(red->lightingStyle, 2);
    EXPECT_EQ(red->diffuseColor.r, 0.8f);
    EXPECT_EQ(red->diffuseColor.b, 0.1f);
    EXPECT_EQ(red->ambientColor.g, 0.2f);
    EXPECT_EQ(red->specularColor.b, -0.05f);
    EXPECT_EQ(red->textureMap, kNoTexture);
    EXPECT_FALSE(library.materials[1].name.has_value());
    EXPECT_EQ(library.getMaterial(""), nullptr);
    EXPECT_EQ(library.getMaterial("RED"), nullptr);

    Material* plain = library.getMaterial("plain");
    ASSERT_EQ(plain, &library.materials[3]);
    EXPECT_EQ(plain->textureMap, kNoTexture);
    EXPECT_EQ(plain->ambientColor.r, 0.0f);
    EXPECT_EQ(plain->specularColor.g, 0.0f);
    EXPECT_EQ(plain->lightingStyle, 0);
    EXPECT_EQ(plain->shininess, 0.0f);
}

TEST_F(MTL, DiffuseImagesAreLoggedAndLoadedFromTheLibraryFolder) {
    GLTestContext gl;
    ASSERT_TRUE(gl.valid());
    std::filesystem::create_directories(dir.path("img"));
    writePng(dir.path("img/wood grain.png"), 2, 2, PNG_COLOR_TYPE_RGB, 8,
             std::vector<uint32_t>(12, 90));
    std::string log = read("newmtl wood\r\nmap_Kd img/wood grain.png\r\n"
                           "newmtl lost\r\nmap_Kd missing.png\r\n"
                           "newmtl unix\nmap_Kd img/wood grain.png\n",
                           "lib.mtl");
    std::string folder = dir.path("");
    folder.pop_back();
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "Loading Tex " + folder + "/img/wood grain.png\n");
    EXPECT_NE(log.find("Loading Tex " + folder + "/missing.png\nGetOpenGLTexture: Can't read"),
              std::string::npos);
    // With line feeds alone the file name keeps its line feed and is not found; the log
    // line shows it escaped.
    EXPECT_NE(log.find("Loading Tex " + folder + "/img/wood grain.png\\x0a\n"), std::string::npos);

    ASSERT_EQ(library.materialCount, 3);
    GLuint wood = library.getMaterial("wood")->textureMap;
    EXPECT_NE(wood, kNoTexture);
    EXPECT_TRUE(glIsTexture(wood));
    EXPECT_EQ(library.getMaterial("lost")->textureMap, kNoTexture);
    EXPECT_EQ(library.getMaterial("unix\n")->textureMap, kNoTexture);
}

TEST_F(MTL, BadLibrariesAreReadSafely) {
    std::string text = "Kd 1 1 1\r\nmap_Kd stray.png\r\n";
    for (int i = 0; i < 12; ++i)
        text += "newmtl m" + std::to_string(i) + "\r\nKd " + std::to_string(i) + " 0 0\r\n";
    text += "newmtl\r\nNs x\r\n";
    std::string log = read(text);

    ASSERT_EQ(library.materialCount, MTLLoader::kCapacity);
    EXPECT_EQ(library.getMaterial("m9")->diffuseColor.r, 9.0f);
    EXPECT_EQ(library.getMaterial("m10"), nullptr);
    EXPECT_EQ(library.materials[0].diffuseColor.r, 0.0f); // the stray Kd went nowhere
    EXPECT_EQ(log, "MTL Error: \"Kd 1 1 1\" before the first newmtl is skipped\n"
                   "MTL Error: \"map_Kd stray.png\" before the first newmtl is skipped\n"
                   "MTL Error: more than 10 materials in " +
                       dir.path("lib.mtl") + "; \"m10\" is skipped\n" +
                       "MTL Error: more than 10 materials in " + dir.path("lib.mtl") +
                       "; \"m11\" is skipped\n" + "MTL Error: more than 10 materials in " +
                       dir.path("lib.mtl") + "; \"\" is skipped\n");
}

TEST_F(MTL, MalformedNumbersKeepWhatWasReadAndAreLogged) {
    std::string log = read("newmtl m\r\nKd 0.5 oops\r\nillum two\r\nmap_Kd\r\n");
    ASSERT_EQ(library.materialCount, 1);
    EXPECT_EQ(library.materials[0].diffuseColor.r, 0.5f);
    EXPECT_EQ(library.materials[0].diffuseColor.g, 0.0f);
    EXPECT_EQ(library.materials[0].lightingStyle, 0);
    EXPECT_EQ(library.materials[0].textureMap, kNoTexture);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

} // namespace
