# Turns the scene programs' run lines ("scene key=value ...") into Markdown tables: the median step time of each
# engine per scene and sleep mode with the ratios, every run's timings and census, and, from kqphysics lines of a
# build with the phase clocks (build=timers, kept out of the other tables), the step-cost breakdown. Times in ms.
#   awk -f bench/scene-table.awk scenes.txt

function ms(us) { return us == "" ? "-" : sprintf("%.3f", us / 1000) }
function ratio(a, b) { return (a == "" || b == "" || b == 0) ? "-" : sprintf("%.2f", a / b) }
function part(name) { return sprintf("%s (%.0f%%)", ms(f["phase_" name "_us"]), 100 * f["phase_" name "_share"]) }

$1 == "scene" {
    delete f
    for (i = 2; i <= NF; ++i)
    {
        eq = index($i, "=")
        f[substr($i, 1, eq - 1)] = substr($i, eq + 1)
    }
    scene = f["shape"] " N=" f["bodies"] " L=" f["layers"]
    if (f["build"] == "timers")
    {
        breakdown[++nBreakdown] = sprintf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |",
            scene, ms(f["mean_us"]), part("finding"), part("narrow"), part("group_build"), part("group_clear"),
            part("matrix"), part("iterative"), part("integration"), part("post") , part("other"),
            f["groups_matrix"] " / " f["groups_fast"] " / " f["groups_fallback"], f["status"])
        next
    }
    if (!(scene in seen))
    {
        seen[scene] = 1
        order[++nScenes] = scene
    }
    key = f["engine"] SUBSEP scene SUBSEP f["sleep"]
    median[key] = f["median_us"]
    line[++nLines] = sprintf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |",
        scene, f["engine"], f["sleep"], f["friction_effective"], ms(f["median_us"]), ms(f["mean_us"]), ms(f["p95_us"]), ms(f["largest_us"]),
        ms(f["first_third_us"]), ms(f["last_third_us"]), f["contacts"], f["pairs"], f["asleep"], f["moving"],
        f["fastest"], f["lowest"], f["below"], f["outside"] == "-1" ? "-" : f["outside"], f["repeats_match"],
        f["status"])
}

END {
    print "Median step time (ms); only ratios within one run mean anything."
    print ""
    print "| scene | peers' sleep | kqphysics | Bullet | ODE | kq/Bullet | kq/ODE | ODE/Bullet |"
    print "|---|---|---:|---:|---:|---:|---:|---:|"
    for (s = 1; s <= nScenes; ++s)
    {
        scene = order[s]
        kq = median["kqphysics" SUBSEP scene SUBSEP "own"]
        for (m = 1; m <= 2; ++m)
        {
            sleep = m == 1 ? "default" : "matched"
            bullet = median["bullet" SUBSEP scene SUBSEP sleep]
            ode = median["ode" SUBSEP scene SUBSEP sleep]
            printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", scene, sleep, ms(kq), ms(bullet), ms(ode),
                ratio(kq, bullet), ratio(kq, ode), ratio(ode, bullet)
        }
    }
    print ""
    print "Every run: the best of its repeats by median, and the census after its last step."
    print ""
    print "| scene | engine | sleep | friction | median | mean | p95 | largest | first third | last third | contacts | pairs | asleep | > 0.1 m/s | fastest m/s | lowest y | below 0 | outside | repeats match | status |"
    print "|---|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|"
    for (i = 1; i <= nLines; ++i)
        print line[i]
    if (nBreakdown == 0)
        exit
    print ""
    print "Step-cost breakdown (kqphysics built with the phase clocks, one repeat, mean ms per step and share; the"
    print "clocks add time of their own). Groups: matrix / sent to the iterative path / fallen back, over the run."
    print ""
    print "| scene | step mean | collision finding | narrow phase | group build | group clear | matrix path | iterative path | integration | post-process | other | groups | status |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|---|"
    for (i = 1; i <= nBreakdown; ++i)
        print breakdown[i]
}
