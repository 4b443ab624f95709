/*
 * Tests the in-memory classes without reading unit files. The first tests use a type and a
 * representation on their own, with null in place of a manager, and check what they accept, refuse
 * and assert. The others use the small catalogue for lookups, for finding the unit and value of a
 * product, and for composing units from several threads at once. Expected assertions are matched
 * by their exact text, so rewording a checked condition in the classes breaks these tests.
 */
#include "TestSupport/AssertionRecorder.hpp"
#include "SmallCatalogue.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"

#include <gtest/gtest.h>
#include <thread>

TEST(UnitType, RepresentationsAndTheirUnits)
{
    testsupport::AssertionRecorder recorder;
    UnitType type(nullptr, "t", "utT");
    std::vector<UnitOfMeasure*> units;
    EXPECT_EQ(type.GetUnitsOfMeasure(units), SC_SUCCESS);
    EXPECT_TRUE(units.empty());
    EXPECT_FALSE(type.HasCompositeRepresentation());

    auto* a = new UnitRepresentation(nullptr, &type, "A");
    auto* b = new UnitRepresentation(nullptr, &type, "B");
    EXPECT_EQ(type.AddUnitRepresentation(a), SC_SUCCESS);
    EXPECT_EQ(type.AddUnitRepresentation(b), SC_SUCCESS);
    EXPECT_EQ(type.FindUnitRepresentation("B"), b);
    EXPECT_EQ(type.FindUnitRepresentation("C"), nullptr);
    EXPECT_TRUE(recorder.Expressions().empty());

    // Units of the first representation come first, each in id order.
    for (const char* id : {"z", "y"})
        a->AddUnitOfMeasure(new UnitOfMeasureScalar(nullptr, a, id, id, id, id, 1.0, 0.0));
    // The id c sorts before y and z but must still come last, which shows that the order of
    // representations outranks the order of ids.
    b->AddUnitOfMeasure(new UnitOfMeasureScalar(nullptr, b, "c", "c", "c", "c", 1.0, 0.0));
    type.GetUnitsOfMeasure(units);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0]->GetDomainId(), "y");
    EXPECT_EQ(units[1]->GetDomainId(), "z");
    EXPECT_EQ(units[2]->GetDomainId(), "c");

    // A second representation with the same id raises an assertion but is stored all the same: the
    // call succeeds and the count rises to 3. The lookup goes on returning the first one.
    auto* again = new UnitRepresentation(nullptr, &type, "A");
    EXPECT_EQ(type.AddUnitRepresentation(again), SC_SUCCESS);
    EXPECT_TRUE(recorder.Saw("NULL == FindUnitRepresentation(unitRepresentation->GetDomainId())"));
    EXPECT_EQ(type.GetRepresentations().size(), 3u);
    EXPECT_EQ(type.FindUnitRepresentation("A"), a);

    // Null, in contrast, is turned away with SC_FAIL as well as an assertion.
    EXPECT_EQ(type.AddUnitRepresentation(nullptr), SC_FAIL);
    EXPECT_TRUE(recorder.Saw("NULL != unitRepresentation"));
}

TEST(UnitRepresentation, RefusesDuplicatesAndEmptyIds)
{
    testsupport::AssertionRecorder recorder;
    UnitRepresentation rep(nullptr, nullptr, "r");
    auto* m = new UnitOfMeasureScalar(nullptr, &rep, "m", "m", "m", "m", 1.0, 0.0);
    EXPECT_TRUE(rep.AddUnitOfMeasure(m));
    // Adding the very same object again is refused just like another object with its id.
    EXPECT_FALSE(rep.AddUnitOfMeasure(m));
    // This unit and the next live on the stack, which works because both are refused and the
    // representation keeps no pointer to them. The accepted unit above is created with new.
    UnitOfMeasureScalar sameId(nullptr, &rep, "m", "m", "m", "m", 2.0, 0.0);
    EXPECT_FALSE(rep.AddUnitOfMeasure(&sameId));
    // The third text is the id, so this unit has a label, a name and a plural but an empty id.
    UnitOfMeasureScalar noId(nullptr, &rep, "x", "x", "", "x", 2.0, 0.0);
    EXPECT_FALSE(rep.AddUnitOfMeasure(&noId));
    EXPECT_EQ(rep.GetUnitsOfMeasure().size(), 1u);
    EXPECT_EQ(rep.GetUnitsOfMeasure().at("m"), m);
    EXPECT_FALSE(rep.AddUnitOfMeasure(nullptr));
    EXPECT_TRUE(recorder.Saw("NULL != unitOfMeasure"));
}

TEST(UnitSystemManager, LookupsAndRegistration)
{
    SmallCatalogue c;
    EXPECT_EQ(c.manager.FindUnitOfMeasure(""), nullptr);
    EXPECT_EQ(c.manager.FindUnitType(""), nullptr);
    EXPECT_EQ(c.manager.FindUnitOfMeasureSystem(""), nullptr);
    EXPECT_EQ(c.manager.FindUnitOfMeasureByLabel(nullptr), nullptr);
    EXPECT_EQ(c.manager.FindUnitOfMeasureSystemByLabel(nullptr), nullptr);
    EXPECT_EQ(c.manager.FindUnitOfMeasure("m"), c.manager.FindUnitOfMeasure("m"));
    // Ids are case-sensitive: m exists, M does not.
    EXPECT_EQ(c.manager.FindUnitOfMeasure("M"), nullptr);
    EXPECT_EQ(c.manager.FindUnitOfMeasureByLabel("fl oz"), c.U("floz"));
    EXPECT_EQ(c.manager.FindUnitOfMeasureSystem("umsEnglish"), c.english);
    EXPECT_EQ(c.manager.FindUnitOfMeasureSystemByLabel("Metric"), c.metric);
    EXPECT_EQ(c.manager.GetReservedText1(), "");
    EXPECT_EQ(c.manager.GetReservedText2(), "");

    testsupport::AssertionRecorder recorder;
    UnitType* first = c.manager.FindUnitType("utLength");
    // A duplicate type raises an assertion and the first one stays in place, so pointers already
    // handed out remain the ones the lookup returns.
    UnitType second(&c.manager, "", "utLength");
    c.manager.AddUnitType(&second);
    EXPECT_TRUE(recorder.Saw("iterUTDHT == _unitTypesDomainIdHT->end()"));
    EXPECT_EQ(c.manager.FindUnitType("utLength"), first);

    // The expected text also selects the call to make, and clearing the recorder ties each
    // assertion to its own call.
    for (const char* expected :
         {"NULL != unitType", "NULL != unitOfMeasure", "NULL != unitOfMeasureSystem"}) {
        recorder.Clear();
        if (std::string(expected) == "NULL != unitType")
            c.manager.AddUnitType(nullptr);
        else if (std::string(expected) == "NULL != unitOfMeasure")
            c.manager.AddUnitOfMeasure(nullptr);
        else
            c.manager.AddUnitOfMeasureSystem(nullptr);
        EXPECT_TRUE(recorder.Saw(expected)) << expected;
    }
}

TEST(ResolveUnitOfProduct, WorkedResults)
{
    SmallCatalogue c;
    using List = UnitSystemManager::ComponentList;
    // The unit listed first decides the result where two units of one type meet: 2 m times 1 ft
    // gives m2, with 2 * 0.3048 = 0.6096. Units can also cancel: 36 km/hr times 2 hr leaves 72 km.
    struct Case {
        const char* a;
        double aValue;
        const char* b;
        double bValue;
        double exponent; // +1 multiply, -1 divide
        const char* unit;
        double value;
    } cases[] = {
        {"m", 5.0, "km", 1.0, -1.0, "ratio", 0.005},    {"m", 3.0, "m", 2.0, 1.0, "m2", 6.0},
        {"km", 10.0, "hr", 2.0, -1.0, "km1hr-1", 5.0},  {"ft", 1.0, "m", 1.0, -1.0, "ratio", 0.3048},
        {"m", 2.0, "ft", 1.0, 1.0, "m2", 2.0 * 0.3048}, {"km1hr-1", 36.0, "hr", 2.0, 1.0, "km", 72.0},
        {"l1ha-1", 5.0, "ha", 2.0, 1.0, "l", 10.0},
    };
    for (const auto& k : cases) {
        // Computed from the bare numbers, without regard to units. ResolveUnitOfProduct then
        // corrects it in place for the unit it returns, so 5 m by 1 km goes in as 5 and comes out
        // as 0.005.
        double value = k.exponent > 0 ? k.aValue * k.bValue : k.aValue / k.bValue;
        List components{{c.U(k.a), 1.0}, {c.U(k.b), k.exponent}};
        UnitOfMeasure* unit = c.manager.ResolveUnitOfProduct(value, components, false);
        ASSERT_NE(unit, nullptr) << k.a << " " << k.b;
        EXPECT_EQ(unit->GetDomainId(), k.unit) << k.a << " " << k.b;
        EXPECT_NEAR(value, k.value, 1e-12 * std::fabs(k.value)) << k.a << " " << k.b;
    }
}

TEST(ResolveUnitOfProduct, ExpandedRepresentationsCancel)
{
    SmallCatalogue c;
    using List = UnitSystemManager::ComponentList;
    // 2 ha / 100 m: with the area expanded into square metres, 200 m.
    double value = 2.0 / 100.0;
    // The value 0.02 ha/m is multiplied by 10000 m2 per ha, giving 200, and the exponents of m add
    // up to 2 - 1 = 1. The last argument asks for this expansion; the table above passes false.
    UnitOfMeasure* unit =
        c.manager.ResolveUnitOfProduct(value, List{{c.U("ha"), 1.0}, {c.U("m"), -1.0}}, true);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetDomainId(), "m");
    EXPECT_NEAR(value, 200.0, 1e-9);
}

TEST(UnitSystemManager, ConcurrentCompositionGivesOneUnitPerId)
{
    SmallCatalogue c;
    // The creation lock exists once a manager is initialised.
    c.manager.Initialize();
    const char* ids[] = {"km1hr-1", "mi1hr-1",      "m1sec-1",  "ft1sec-1", "gal1ac-1",
                         "l1ha-1",  "floz1[ft2]-1", "l1[m2]-1", "mm1hr-1",  "gal1ha-1"};
    // One list per thread, all created beforehand, so each thread appends to its own list and
    // needs no lock.
    std::vector<std::vector<UnitOfMeasure*>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (const char* id : ids) {
                    UnitOfMeasure* unit = c.manager.FindUnitOfMeasure(id);
                    // Round 0 is kept because the units are not composed yet and the threads
                    // compete to create them. The later rounds repeat lookups and label reads to
                    // keep up the load.
                    if (round == 0)
                        seen[t].push_back(unit);
                    if (unit)
                        (void)unit->GetLabel();
                }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Compares pointers position by position, so two threads that each made their own unit for one
    // id would fail here.
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    for (UnitOfMeasure* unit : seen[0]) {
        // Null results were stored without a check in the threads and are caught here, after the
        // join.
        ASSERT_NE(unit, nullptr);
        // The composed unit must also be registered in its own representation under its own id,
        // not merely be returned by the lookup.
        EXPECT_EQ(unit->GetRepresentation()->GetUnitsOfMeasure().count(unit->GetDomainId()), 1u);
    }
}
