/*
 * Checks the material library reader alone and then through the model loader. Tests write text
 * into a temporary folder, load it with stderr captured, and compare both the stored records and
 * the log. The first fixture looks at records, names and limits. The second loads a model, its
 * library and its texture together and turns each face's material into text, so that different
 * spellings of the same files can be compared as strings. Tests that load textures need a current
 * OpenGL context before the load starts.
 */
#include <png.h>

#include <gtest/gtest.h>

#include "model/MTLLoader.h"
#include "model/OBJModel.h"
#include "model_test_files.h"
#include "platform_image_fixtures.h"
#include "tests/support/GLTestContext.h"

namespace {

class MTL : public testing::Test {
  protected:
    // Reads the text as a library file and returns what was logged.
    std::string read(const std::string& text, const std::string& name = "lib.mtl") {
        // Google Test allows one stderr capture at a time, so this must not be called while a test
        // has its own capture running.
        testing::internal::CaptureStderr();
        library.initWithFile(dir.write(name, text));
        return testing::internal::GetCapturedStderr();
    }
    TempDir dir;
    MTLLoader library;
};

TEST_F(MTL, EmptyCommentOnlyAndMissingFilesGiveNoRecords) {
    // The commented-out record must not be found by its name, and blank lines must not count as
    // records. A new loader for each text keeps the cases apart.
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
    // An empty name on an empty library gives null too, not the first slot of the array.
    EXPECT_EQ(missing.getMaterial(""), nullptr);
}

TEST_F(MTL, NamesRunToTheLineEnd) {
    // Blanks and tabs after the keyword are dropped, but those inside and after the name are kept:
    // "newmtl \t  brick wall " gives "brick wall " with its last blank. The last case ends without
    // any line end.
    struct Case {
        const char* text;
        const char* name;
    } cases[] = {
        {"newmtl stone\r\nKd 1 0 0\r\n", "stone"},
        {"newmtl stone\rKd 1 0 0\r", "stone"},
        {"newmtl stone\nKd 1 0 0\n", "stone"},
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
        // Lookup hands out the record in the loader's own array, not a copy.
        EXPECT_EQ(m, &l.materials[0]);
        // A red of 1 shows that the Kd line was read as its own line and did not run into the
        // name, which matters most for CR alone.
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
    // The four are red, the nameless one, the second red and plain.
    ASSERT_EQ(library.materialCount, 4);
    Material* red = library.getMaterial("red");
    // The second "red" sits at index 2 with a diffuse red of 0, so the 0.8 below also proves that
    // the first one is returned.
    ASSERT_EQ(red, &library.materials[0]);
    EXPECT_EQ(red->shininess, 96.078431f);
    EXPECT_EQ(red->lightingStyle, 2);
    EXPECT_EQ(red->diffuseColor.r, 0.8f);
    EXPECT_EQ(red->diffuseColor.b, 0.1f);
    EXPECT_EQ(red->ambientColor.g, 0.2f);
    // Exponents are understood: -0.5e-1 is -0.05.
    EXPECT_EQ(red->specularColor.b, -0.05f);
    EXPECT_EQ(red->textureMap, kNoTexture);
    EXPECT_FALSE(library.materials[1].name.has_value());
    // The nameless record has no name at all, which is not the same as an empty one, so an empty
    // name does not find it.
    EXPECT_EQ(library.getMaterial(""), nullptr);
    EXPECT_EQ(library.getMaterial("RED"), nullptr);

    // This record gives Kd alone. The zeros below show that nothing carries over from the records
    // before it.
    Material* plain = library.getMaterial("plain");
    ASSERT_EQ(plain, &library.materials[3]);
    EXPECT_EQ(plain->textureMap, kNoTexture);
    EXPECT_EQ(plain->ambientColor.r, 0.0f);
    EXPECT_EQ(plain->specularColor.g, 0.0f);
    EXPECT_EQ(plain->lightingStyle, 0);
    EXPECT_EQ(plain->shininess, 0.0f);
}

TEST_F(MTL, DiffuseImagesAreLoggedAndLoadedFromTheLibraryFolder) {
    // The context has to exist before the library is read, because textures are made during the
    // read.
    GLTestContext gl;
    ASSERT_TRUE(gl.valid());
    // The image is written straight to its path and not through dir.write, which would make the
    // folder.
    std::filesystem::create_directories(dir.path("img"));
    writePng(dir.path("img/wood grain.png"), 2, 2, PNG_COLOR_TYPE_RGB, 8,
             std::vector<uint32_t>(12, 90));
    std::string log = read("newmtl wood\r\nmap_Kd img/wood grain.png\r\n"
                           "newmtl lost\r\nmap_Kd missing.png\r\n"
                           "newmtl unix\nmap_Kd img/wood grain.png\n",
                           "lib.mtl");
    // Joining an empty name leaves a slash at the end. It is cut off so that the expected paths
    // hold one slash, not two.
    std::string folder = dir.path("");
    folder.pop_back();
    EXPECT_EQ(log.substr(0, log.find('\n') + 1), "Loading Tex " + folder + "/img/wood grain.png\n");
    // The log is matched up to "Can't read" and no further, which leaves the rest of the message
    // free.
    EXPECT_NE(log.find("Loading Tex " + folder + "/missing.png\nGetOpenGLTexture: Can't read"),
              std::string::npos);

    ASSERT_EQ(library.materialCount, 3);
    GLuint wood = library.getMaterial("wood")->textureMap;
    EXPECT_NE(wood, kNoTexture);
    EXPECT_TRUE(glIsTexture(wood));
    EXPECT_EQ(library.getMaterial("lost")->textureMap, kNoTexture);
    // This record's lines end in LF while the ones before it end in CR LF, so one file may mix
    // them.
    EXPECT_TRUE(glIsTexture(library.getMaterial("unix")->textureMap));
}

TEST_F(MTL, BadLibrariesAreReadSafely) {
    std::string text = "Kd 1 1 1\r\nmap_Kd stray.png\r\n";
    // Twelve named records and a nameless one make 13 against a capacity of 10, so m10, m11 and
    // the nameless one are turned away.
    for (int i = 0; i < 12; ++i)
        text += "newmtl m" + std::to_string(i) + "\r\nKd " + std::to_string(i) + " 0 0\r\n";
    text += "newmtl\r\nNs x\r\n";
    std::string log = read(text);

    ASSERT_EQ(library.materialCount, MTLLoader::kCapacity);
    // The values under a skipped record must be dropped with it. Otherwise m9 would end up with
    // the red of m10 or m11.
    EXPECT_EQ(library.getMaterial("m9")->diffuseColor.r, 9.0f);
    EXPECT_EQ(library.getMaterial("m10"), nullptr);
    EXPECT_EQ(library.materials[0].diffuseColor.r, 0.0f); // the stray Kd went nowhere
    // The whole log is compared, so "Ns x" under the skipped nameless record must stay silent
    // although it is malformed.
    EXPECT_EQ(log, "MTL Error: \"Kd 1 1 1\" before the first newmtl is skipped\n"
                   "MTL Error: \"map_Kd stray.png\" before the first newmtl is skipped\n"
                   "MTL Error: more than 10 materials in " +
                       dir.path("lib.mtl") + "; \"m10\" is skipped\n" +
                       "MTL Error: more than 10 materials in " + dir.path("lib.mtl") +
                       "; \"m11\" is skipped\n" + "MTL Error: more than 10 materials in " +
                       dir.path("lib.mtl") + "; \"\" is skipped\n");
}

TEST_F(MTL, MalformedNumbersKeepWhatWasReadAndAreLogged) {
    // In "Kd 0.5 oops" red is stored before the reading stops and green stays 0. Each of the three
    // bad lines logs one line.
    std::string log = read("newmtl m\r\nKd 0.5 oops\r\nillum two\r\nmap_Kd\r\n");
    ASSERT_EQ(library.materialCount, 1);
    EXPECT_EQ(library.materials[0].diffuseColor.r, 0.5f);
    EXPECT_EQ(library.materials[0].diffuseColor.g, 0.0f);
    EXPECT_EQ(library.materials[0].lightingStyle, 0);
    EXPECT_EQ(library.materials[0].textureMap, kNoTexture);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

// A model, its library and its texture as different programs write them.
class ModelFiles : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running without a context.
    void SetUp() override { ASSERT_TRUE(gl.valid()); }

    // What a face's material holds, texture included; "none" without a material.
    static std::string describe(const Material* m) {
        if (!m)
            return "none";
        // std::to_string prints six decimals, so 0.5 becomes "0.500000". Red and blue are shown
        // and green is not.
        std::string d = "\"" + m->name.value_or("") + "\" " + std::to_string(m->diffuseColor.r) +
                        " " + std::to_string(m->diffuseColor.b);
        if (m->textureMap == kNoTexture)
            return d + " untextured";
        // The width comes from OpenGL and not from the record, so it proves that the name stands
        // for a texture with an image. The texture stays bound afterwards.
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, m->textureMap);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        return d + " texture " + std::to_string(width) + " wide";
    }
    // Loads the model and describes each face's material, with what was logged.
    std::string load(const std::string& path, std::string* log) {
        auto model = std::make_unique<OBJModel>();
        testing::internal::CaptureStderr();
        model->initWithFile(path);
        *log = testing::internal::GetCapturedStderr();
        // The text is built while the model is alive, so the caller gets no pointers into it.
        std::string faces;
        for (int n = 0; n < model->faceCount; ++n)
            faces += describe(model->faces[n].material) + "\n";
        return faces;
    }
    // Makes a 4 by 2 RGB image, 24 samples, which describe reports as "4 wide".
    void writeTexture(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(dir.path(name)).parent_path());
        writePng(dir.path(name), 4, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(24, 200));
    }
    GLTestContext gl;
    TempDir dir;
};

// The line end follows the last line too.
std::string joined(std::initializer_list<const char*> lines, const char* end) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + end;
    return text;
}

TEST_F(ModelFiles, LineEndsAndByteOrderMarksReadAlike) {
    // The blank after "dark wood" belongs to the name in both files. If one reader trimmed it and
    // the other did not, the face would lose its material.
    const std::string expected = "\"dark wood \" 0.500000 0.000000 texture 4 wide\n"
                                 "\"plain\" 0.000000 1.000000 untextured\n";
    struct Form {
        const char* name;
        const char* end;
        bool mark;
    } forms[] = {{"CR LF", "\r\n", false},    {"LF", "\n", false},    {"CR", "\r", false},
                 {"BOM CR LF", "\r\n", true}, {"BOM LF", "\n", true}, {"BOM CR", "\r", true}};
    int n = 0;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        // Each form gets its own folder, so files left by an earlier form cannot make a later one
        // pass.
        std::string folder = "form" + std::to_string(n++) + "/";
        // The mark stands directly before the first keyword, newmtl or mtllib. If it were not
        // skipped, that statement would not be recognised.
        std::string mark = form.mark ? "\xEF\xBB\xBF" : "";
        writeTexture(folder + "img/wood grain.png");
        dir.write(folder + "wood lib.mtl",
                  mark + joined({"newmtl dark wood ", "Kd 0.5 0.25 0", "map_Kd img/wood grain.png",
                                 "newmtl plain", "Kd 0 0 1"},
                                form.end));
        std::string model =
            dir.write(folder + "m.obj",
                      mark + joined({"mtllib wood lib.mtl", "v 0 0 0", "v 1 0 0", "v 0 1 0",
                                     "vt 0 0", "vn 0 0 1", "usemtl dark wood ",
                                     "f 1/1/1 2/1/1 3/1/1", "usemtl plain", "f 1/1/1 3/1/1 2/1/1"},
                                    form.end));
        std::string log;
        EXPECT_EQ(load(model, &log), expected);
        // The last line counts positions, normals and faces. The single texture line shows that
        // "plain" loads nothing.
        EXPECT_EQ(log, "Loading Tex " + dir.path(folder + "img/wood grain.png") + "\n3,1,2\n");
    }
}

TEST_F(ModelFiles, BackslashesInLibraryAndTexturePathsAreFolders) {
    writeTexture("tex/wood.png");
    dir.write("libs/wood.mtl", "newmtl wood\r\nKd 1 0 0\r\nmap_Kd ..\\tex\\wood.png\r\n");
    std::string model = dir.write("m.obj", "mtllib .\\libs\\wood.mtl\r\nv 0 0 0\r\nv 1 0 0\r\n"
                                           "v 0 1 0\r\nusemtl wood\r\nf 1 2 3\r\n");
    std::string log;
    EXPECT_EQ(load(model, &log), "\"wood\" 1.000000 0.000000 texture 4 wide\n");
    // The texture path starts from the library's folder, not the model's. Backslashes become
    // slashes, but "./" and "libs/.." stay as written.
    EXPECT_EQ(log, "Loading Tex " + dir.path("./libs/../tex/wood.png") + "\n3,0,1\n");
}

} // namespace
